// The wizard window's constructor, pages and handlers, the install it runs, and the unit's statics.
#include "Full.h"

#include "ArchiveChecksum.h"
#include "BundleArchive.h"
#include "InstallRoutine.h"
#include "ProductTexts.h"

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <exception>
#include <vector>

// Initialised in this order when the program starts.
const int32_t bundleArchiveSize = int32_t (bundleArchiveEnd - bundleArchive);
static const wxColour whiteColour (255, 255, 255, 255);
static const wxString wizardTitle ("Brass Wick Klarvine DEMO 2.0 Installation Wizard");

namespace
{

const char* const kAgreeWarning = "You must agree to the license terms in order to proceed.";

wxFont makeFont (int points, wxFontFamily family, wxFontWeight weight)
{
    return wxFont (points, family, wxFONTSTYLE_NORMAL, weight, false, wxEmptyString,
                   wxFONTENCODING_DEFAULT);
}

wxFont bodyFont()
{
    return makeFont (11, wxFONTFAMILY_SWISS, wxFONTWEIGHT_NORMAL);
}

// A static text of a page in its font, wrapped in that font where the page gives a wrap width.
// GTK does not size a text whose font changes after creation: it measures in the old font and
// keeps the creation size. There the text is wrapped to its wrap width or else to the width the
// page gives it, and fitTexts then gives it the height its lines need.
wxStaticText* makeText (wxWindow* parent, const wxString& label, const wxPoint& at,
                        const wxSize& size, const wxFont& font, int wrap = 0)
{
    auto* text = new wxStaticText (parent, ID_WIZARD, label, at, size);
#ifdef __WXGTK__
    text->SetFont (font);
    int width = wrap > 0 ? wrap : size.x;
    if (width > 0)
        text->Wrap (width);
    // Both resized it to what it measures in the old font; the page's size stands until fitTexts.
    if (size != wxDefaultSize)
        text->SetSize (size);
#else
    // Wrapped in the default font, the text would wrap anew to more lines than the page has room
    // for once its own font came.
    text->SetFont (font);
    if (wrap > 0)
        text->Wrap (wrap);
#endif
    return text;
}

// What the text's lines need in its own font, one pixel more each way: the label rounds its
// measure up where ours rounds.
wxSize linesExtent (wxStaticText* text)
{
    wxSize extent;
    for (const wxString& line : wxSplit (text->GetLabel(), '\n', '\0'))
    {
        wxSize size = text->GetTextExtent (line.empty() ? wxString (" ") : line);
        extent.x = std::max (extent.x, size.x);
        extent.y += size.y;
    }
    return extent + wxSize (1, 1);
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

    titleText = makeText (pagePanel, "Welcome!", wxPoint (20, 10), wxSize (520, 30), titleFont);

    bodyText = makeText (
        pagePanel,
        "This is the Brass Wick setup wizard for Klarvine DEMO 2.0. This program will guide "
        "you through the software installation process.",
        wxPoint (20, 50), wxSize (520, 40), body, 420);

    licenseText =
        new wxTextCtrl (pagePanel, ID_WIZARD, Installer::kLicenseAgreement, wxPoint (20, 90),
                        wxSize (504, 250), wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH);
    licenseText->SetBackgroundColour (wxColour (255, 255, 255, 255));

    // The must-agree line comes and goes in the check box's row without moving anything: the box
    // stands where the line, on one line, leaves room for it.
    int lineWidth = 0;
    pagePanel->GetTextExtent (kAgreeWarning, &lineWidth, nullptr, nullptr, nullptr, &body);
    int agreeX = std::max (390, 20 + lineWidth + 10);
    if (showAgreeWarning)
        addAgreeWarning();

    agreeBox = new wxCheckBox (pagePanel, ID_AGREE, "I agree.", wxPoint (agreeX, buttonRowY - 35),
                               wxSize (100, 20));
    agreeBox->SetValue (licenseAgreed);
    agreeBox->SetFont (body);

    backButton = makeButton (pagePanel, ID_BACK, "Cancel", wxPoint (100, buttonRowY),
                             wxSize (100, 30), whiteColour);

    nextButton = makeButton (pagePanel, ID_NEXT, "Next", wxPoint (360, buttonRowY),
                             wxSize (100, 30), whiteColour);
    fitTexts();
}

// The red line, on one line, at the left of the check box's row; before the box in the keyboard
// order, as the page builds it.
void MyFrame::addAgreeWarning()
{
    secondText = makeText (pagePanel, kAgreeWarning, wxPoint (20, buttonRowY - 35), wxDefaultSize,
                           bodyFont());
    secondText->SetSize (linesExtent (secondText));
    secondText->SetForegroundColour (wxColour (255, 0, 0, 255));
    if (agreeBox)
    {
        secondText->SetPosition (wxPoint (20, agreeBox->GetPosition().y));
        secondText->MoveBeforeInTabOrder (agreeBox);
    }
}

void MyFrame::BuildNoticePage()
{
    wxFont body = bodyFont();

    bodyText = makeText (
        pagePanel,
        "Please shut down any audio-related programs before proceeding. They will sometimes "
        "interfere with the installation.",
        wxPoint (20, 50), wxSize (460, 40), body, 440);

    backButton = makeButton (pagePanel, ID_BACK, "Back", wxPoint (100, buttonRowY),
                             wxSize (100, 30), whiteColour);

    nextButton = makeButton (pagePanel, ID_NEXT, "Install", wxPoint (360, buttonRowY),
                             wxSize (100, 30), wxColour (255, 236, 128, 255));
    fitTexts();
}

void MyFrame::BuildThankYouPage()
{
    wxFont titleFont = makeFont (20, wxFONTFAMILY_SWISS, wxFONTWEIGHT_NORMAL);
    wxFont body = bodyFont();
    wxFont headingFont = makeFont (17, wxFONTFAMILY_ROMAN, wxFONTWEIGHT_BOLD);

    titleText = makeText (pagePanel, "Thank You!", wxPoint (20, 10), wxDefaultSize, titleFont);

    bodyText = makeText (pagePanel, "Klarvine DEMO 2.0 has been installed.", wxPoint (20, 50),
                         wxSize (460, 40), body);

    headingText = makeText (pagePanel, "The Lexibound Dictionary", wxPoint (20, 130),
                            wxSize (460, 30), headingFont);

    secondText = makeText (pagePanel,
                           wxString ("We also run the Lexibound Dictionary (") +
                               Installer::kLexiboundShown + ").",
                           wxPoint (20, 170), wxSize (460, 30), body);

    thirdText =
        makeText (pagePanel,
                  "It's a great source for perfect rhymes, half rhymes, assonant rhymes, and "
                  "multi-rhymes. Results are readable, and multi-word searches scan over a million "
                  "phrases.",
                  wxPoint (20, 200), wxSize (420, 30), body, 420);

    browserButton = makeButton (pagePanel, ID_OPEN_BROWSER, "Open Lexibound in web browser",
                                wxPoint (115, 270), wxSize (310, 30), whiteColour);

    backButton = makeButton (pagePanel, ID_BACK, "Back", wxPoint (100, buttonRowY),
                             wxSize (100, 30), whiteColour);

    nextButton = makeButton (pagePanel, ID_NEXT, "Close", wxPoint (360, buttonRowY),
                             wxSize (100, 30), whiteColour);
    fitTexts();
}

// Every static text takes the height of its wrapped lines (on GTK see makeText; on Windows the
// toolkit has grown it already, over whatever lies below), and the rows below it (controls that
// share a top) move down to make room, keeping the gap they had, up to ten pixels. The licence box
// is the one control that can give up height: it takes back what the last row would otherwise move
// down by, keeping at least half its height. Should the page still not fit, the window grows.
void MyFrame::fitTexts()
{
    constexpr int kLargestGap = 10;
    struct Placed
    {
        wxWindow* control;
        wxSize size;
    };
    struct Row
    {
        int top = 0;
        int bottom = 0; // as the page gave it
        int newTop = 0;
        int height = 0;
        std::vector<Placed> controls;
    };
    std::vector<Row> rows;
    for (wxWindow* control : pagePanel->GetChildren())
    {
        if (!control->IsShown())
            continue; // the old page's, waiting to go
        wxRect given = control->GetRect();
        auto row = std::find_if (rows.begin(), rows.end(),
                                 [&] (const Row& r) { return r.top == given.y; });
        if (row == rows.end())
            row = rows.insert (rows.end(), Row{given.y, given.y, 0, 0, {}});
        wxSize size = given.GetSize();
        if (auto* text = dynamic_cast<wxStaticText*> (control))
            size.IncTo (linesExtent (text));
        row->bottom = std::max (row->bottom, given.GetBottom() + 1);
        row->height = std::max (row->height, size.y);
        row->controls.push_back ({control, size});
    }
    if (rows.empty())
        return;
    std::sort (rows.begin(), rows.end(), [] (const Row& a, const Row& b) { return a.top < b.top; });

    int givenBottom = 0, bottom = 0;
    for (Row& row : rows)
    {
        int gap = std::clamp (row.top - givenBottom, 0, kLargestGap);
        row.newTop = std::max (row.top, bottom + gap);
        givenBottom = row.bottom;
        bottom = row.newTop + row.height;
    }
    int overflow = bottom - rows.back().bottom;
    for (size_t i = 0; i < rows.size() && overflow > 0 && licenseText; ++i)
        if (rows[i].controls.size() == 1 && rows[i].controls[0].control == licenseText)
        {
            int give = std::min (overflow, rows[i].height / 2);
            rows[i].controls[0].size.y -= give;
            rows[i].height -= give;
            for (size_t j = i + 1; j < rows.size(); ++j)
                rows[j].newTop -= give;
            bottom -= give;
        }

    for (const Row& row : rows)
        for (const Placed& placed : row.controls)
            placed.control->SetSize (placed.control->GetPosition().x, row.newTop, placed.size.x,
                                     placed.size.y);
    wxSize room = GetClientSize();
    if (bottom + kLargestGap > room.y)
        SetClientSize (room.x, bottom + kLargestGap);
}

void MyFrame::OnBtnNext (wxCommandEvent&)
{
    switch (currentPage)
    {
    case 1:
        licenseAgreed = agreeBox->GetValue();
        showAgreeWarning = !licenseAgreed;
        if (!licenseAgreed)
        {
            // The page stays as it is, the licence where the user scrolled it: only the red line
            // comes.
            if (!secondText)
                addAgreeWarning();
            return;
        }
        ++currentPage;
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

wxDialog* makeMessageDialog (wxWindow* parent, const wxString& message, const wxString& title)
{
    auto* dialog = new wxDialog (parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                                 wxDEFAULT_DIALOG_STYLE);
    auto* column = new wxBoxSizer (wxVERTICAL);
    auto* text = new wxStaticText (dialog, wxID_ANY, message);
    text->SetFont (bodyFont());
    // A long line is broken after its colons only ("Installation failed: Cannot write <path>:
    // read-only file system"), never inside a path.
    constexpr int kWidest = 600;
    wxString lines;
    for (const wxString& line : wxSplit (message, '\n', '\0'))
    {
        wxString current;
        size_t start = 0;
        while (start < line.size())
        {
            size_t colon = line.find (": ", start);
            size_t end = colon == wxString::npos ? line.size() : colon + 2;
            wxString piece = line.substr (start, end - start);
            if (!current.empty() && text->GetTextExtent (current + piece).x > kWidest)
            {
                current.Trim();
                lines += current + "\n";
                current.clear();
            }
            current += piece;
            start = end;
        }
        lines += current + "\n";
    }
    lines.RemoveLast();
    text->SetLabel (lines);
    // What the lines measure in the text's own font: the label never has less, so it never wraps.
    text->SetMinSize (linesExtent (text));
    column->Add (text, 0, wxALL, 15);
    if (wxSizer* buttons = dialog->CreateStdDialogButtonSizer (wxOK))
        column->Add (buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    dialog->SetSizerAndFit (column);
    dialog->CentreOnParent();
    return dialog;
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
