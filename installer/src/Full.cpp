// The wizard window's constructor, pages and handlers, the install it runs, and the unit's statics.
#include "Full.h"

#include "ArchiveChecksum.h"
#include "BundleArchive.h"
#include "InstallRoutine.h"
#include "ProductTexts.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <exception>
#include <vector>

// Initialised in this order when the program starts.
const int32_t bundleArchiveSize = int32_t (bundleArchiveEnd - bundleArchive);
static const wxColour whiteColour (255, 255, 255, 255);
static const wxString wizardTitle ("Brass Wick Klarvine DEMO 2.0 Installation Wizard");

namespace
{

wxFont makeFont (int points, wxFontFamily family, wxFontWeight weight)
{
    return wxFont (points, family, wxFONTSTYLE_NORMAL, weight, false, wxEmptyString,
                   wxFONTENCODING_DEFAULT);
}

wxFont bodyFont()
{
    return makeFont (11, wxFONTFAMILY_SWISS, wxFONTWEIGHT_NORMAL);
}

// GTK keeps a static text at the size it had before its font changed, and its best size still
// answers for the old font here: give it its size again, measured from the text where the page
// asks for the default (one pixel more, as the label rounds its measure up where ours rounds).
void setTextFont (wxStaticText* text, const wxFont& font, wxSize size = wxDefaultSize)
{
    text->SetFont (font);
    if (size == wxDefaultSize)
        size = text->GetTextExtent (text->GetLabel()) + wxSize (1, 1);
    text->SetSize (size);
}

// A page's button, in the body font.
wxButton* makeButton (wxWindow* parent, int id, const wxString& label, const wxPoint& at,
                      const wxSize& size, const wxColour& colour)
{
    auto* button = new wxButton (parent, id, label, at, size);
    button->SetFont (bodyFont());
    button->SetBackgroundColour (colour);
    return button;
}

template <typename Control> void destroyLater (std::vector<wxWindow*>& doomed, Control*& control)
{
    if (control)
    {
        control->Hide();
        doomed.push_back (control);
        control = nullptr;
    }
}

} // namespace

MyFrame::MyFrame (Installer::Platform& p)
    : wxFrame (nullptr, ID_WIZARD, wizardTitle, wxDefaultPosition, wxSize (560, 480),
               wxDEFAULT_FRAME_STYLE, "frame"),
      platform (p)
{
    pagePanel = new wxPanel (this, ID_WIZARD, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    currentPage = 1;
    ShowPage();
}

MyFrame::~MyFrame()
{
    closing = true;
    DestroyPage();
    pagePanel->Destroy();
}

void MyFrame::ShowPage()
{
    DestroyPage();
    switch (currentPage)
    {
    case 0:
    case 4:
        Close (false);
        break;
    case 1:
        BuildWelcomePage();
        break;
    case 2:
        BuildNoticePage();
        break;
    case 3:
        BuildThankYouPage();
        break;
    default:
        break;
    }
}

// The page is often torn down inside the click of one of its own buttons: its controls are hidden
// now and destroyed once the event has been handled. Should the window go first, they go with it;
// when the window itself is being destroyed, they go at once.
void MyFrame::DestroyPage()
{
    std::vector<wxWindow*> doomed;
    destroyLater (doomed, backButton);
    destroyLater (doomed, nextButton);
    destroyLater (doomed, browserButton);
    destroyLater (doomed, bodyText);
    destroyLater (doomed, secondText);
    destroyLater (doomed, headingText);
    destroyLater (doomed, thirdText);
    destroyLater (doomed, titleText);
    destroyLater (doomed, agreeBox);
    destroyLater (doomed, licenseText);
    auto destroy = [doomed]
    {
        for (wxWindow* control : doomed)
            control->Destroy();
    };
    if (closing)
        destroy();
    else if (!doomed.empty())
        CallAfter (destroy);
}

void MyFrame::BuildWelcomePage()
{
    wxFont titleFont = makeFont (20, wxFONTFAMILY_ROMAN, wxFONTWEIGHT_BOLD);
    wxFont body = bodyFont();

    titleText =
        new wxStaticText (pagePanel, ID_WIZARD, "Welcome!", wxPoint (20, 10), wxSize (520, 30));
    setTextFont (titleText, titleFont, wxSize (520, 30));

    bodyText = new wxStaticText (
        pagePanel, ID_WIZARD,
        "This is the Brass Wick setup wizard for Klarvine DEMO 2.0. This program will guide "
        "you through the software installation process.",
        wxPoint (20, 50), wxSize (520, 40));
    bodyText->Wrap (420);
    setTextFont (bodyText, body, wxSize (520, 40));

    licenseText =
        new wxTextCtrl (pagePanel, ID_WIZARD, Installer::kLicenseAgreement, wxPoint (20, 90),
                        wxSize (504, 250), wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH);
    licenseText->SetBackgroundColour (wxColour (255, 255, 255, 255));

    if (showAgreeWarning)
    {
        secondText = new wxStaticText (pagePanel, ID_WIZARD,
                                       "You must agree to the license terms in order to proceed.",
                                       wxPoint (20, buttonRowY - 35), wxSize (360, 20));
        setTextFont (secondText, body, wxSize (360, 20));
        secondText->SetForegroundColour (wxColour (255, 0, 0, 255));
    }

    agreeBox = new wxCheckBox (pagePanel, ID_AGREE, "I agree.", wxPoint (390, buttonRowY - 35),
                               wxSize (100, 20));
    agreeBox->SetValue (licenseAgreed);
    agreeBox->SetFont (body);

    backButton = makeButton (pagePanel, ID_BACK, "Cancel", wxPoint (100, buttonRowY),
                             wxSize (100, 30), whiteColour);

    nextButton = makeButton (pagePanel, ID_NEXT, "Next", wxPoint (360, buttonRowY),
                             wxSize (100, 30), whiteColour);
}

void MyFrame::BuildNoticePage()
{
    wxFont body = bodyFont();

    bodyText = new wxStaticText (
        pagePanel, ID_WIZARD,
        "Please shut down any audio-related programs before proceeding. They will sometimes "
        "interfere with the installation.",
        wxPoint (20, 50), wxSize (460, 40));
    bodyText->Wrap (440);
    setTextFont (bodyText, body, wxSize (460, 40));

    backButton = makeButton (pagePanel, ID_BACK, "Back", wxPoint (100, buttonRowY),
                             wxSize (100, 30), whiteColour);

    nextButton = makeButton (pagePanel, ID_NEXT, "Install", wxPoint (360, buttonRowY),
                             wxSize (100, 30), wxColour (255, 236, 128, 255));
}

void MyFrame::BuildThankYouPage()
{
    wxFont titleFont = makeFont (20, wxFONTFAMILY_SWISS, wxFONTWEIGHT_NORMAL);
    wxFont body = bodyFont();
    wxFont headingFont = makeFont (17, wxFONTFAMILY_ROMAN, wxFONTWEIGHT_BOLD);

    titleText =
        new wxStaticText (pagePanel, ID_WIZARD, "Thank You!", wxPoint (20, 10), wxDefaultSize);
    setTextFont (titleText, titleFont);

    bodyText = new wxStaticText (pagePanel, ID_WIZARD, "Klarvine DEMO 2.0 has been installed.",
                                 wxPoint (20, 50), wxSize (460, 40));
    setTextFont (bodyText, body, wxSize (460, 40));

    headingText = new wxStaticText (pagePanel, ID_WIZARD, "The Lexibound Dictionary",
                                    wxPoint (20, 130), wxSize (460, 30));
    setTextFont (headingText, headingFont, wxSize (460, 30));

    secondText = new wxStaticText (pagePanel, ID_WIZARD,
                                   wxString ("We also run the Lexibound Dictionary (") +
                                       Installer::kLexiboundShown + ").",
                                   wxPoint (20, 170), wxSize (460, 30));
    setTextFont (secondText, body, wxSize (460, 30));

    thirdText = new wxStaticText (
        pagePanel, ID_WIZARD,
        "It's a great source for perfect rhymes, half rhymes, assonant rhymes, and "
        "multi-rhymes. Results are readable, and multi-word searches scan over a million "
        "phrases.",
        wxPoint (20, 200), wxSize (420, 30));
    thirdText->Wrap (420);
    setTextFont (thirdText, body, wxSize (420, 30));

    browserButton = makeButton (pagePanel, ID_OPEN_BROWSER, "Open Lexibound in web browser",
                                wxPoint (115, 270), wxSize (310, 30), whiteColour);

    backButton = makeButton (pagePanel, ID_BACK, "Back", wxPoint (100, buttonRowY),
                             wxSize (100, 30), whiteColour);

    nextButton = makeButton (pagePanel, ID_NEXT, "Close", wxPoint (360, buttonRowY),
                             wxSize (100, 30), whiteColour);
}

void MyFrame::OnBtnNext (wxCommandEvent&)
{
    switch (currentPage)
    {
    case 1:
        licenseAgreed = agreeBox->GetValue();
        showAgreeWarning = !licenseAgreed;
        currentPage += licenseAgreed ? 1 : 0;
        break;
    case 2:
        // A failed install keeps page 2 on screen so that it can be tried again.
        try
        {
            Install();
        }
        catch (const std::exception& error)
        {
            wxLogError ("Installation failed: %s", error.what());
            return;
        }
        currentPage = 3;
        break;
    case 3:
        currentPage = 4;
        break;
    default:
        break;
    }
    ShowPage();
}

void MyFrame::OnBtnBack (wxCommandEvent&)
{
    --currentPage;
    ShowPage();
}

void MyFrame::OnBtnLxUrl (wxCommandEvent&)
{
    static const wxString address (Installer::kLexiboundUrl);
    bool opened;
    {
        wxBusyCursor busy;
        opened = platform.openBrowserAsUser (address.ToStdString());
    }
    if (!opened)
        wxLogError ("Could not open URL \"%s\"", address);
}

void InstallCarriedBundle (Installer::Platform& platform)
{
    Installer::InstallBundle (platform, bundleArchive, bundleArchiveSize,
                              Installer::readStoredChecksum (bundleArchiveChecksum));
}

void MyFrame::Install()
{
    InstallCarriedBundle (platform);
}

void MyFrame::InstallSilently()
{
    DestroyPage();
    Install();
    Close (false);
}
