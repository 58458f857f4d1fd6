// The wizard window: three pages at fixed positions, their handlers, and the install they run.
#pragma once

#include "Platform.h"

#include <wx/frame.h>

#include <cstdint>

class wxButton;
class wxCheckBox;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

enum
{
    ID_WIZARD = 5999,
    ID_BACK = 6000,
    ID_NEXT = 6001,
    ID_AGREE = 6002,
    ID_OPEN_BROWSER = 6004,
};

// The carried archive's length, computed when the program starts.
extern const int32_t bundleArchiveSize;

// Installs the carried archive; MyFrame's Install and the silent road both come here.
void InstallCarriedBundle (Installer::Platform& platform);

class wxDialog;

// A message for the user in a dialog of its own: its lines as given, none wrapped, so that a path
// is never broken; an OK button. The caller shows and destroys it.
wxDialog* makeMessageDialog (wxWindow* parent, const wxString& message, const wxString& title);

class MyFrame : public wxFrame
{
public:
    // Builds the window and page 1; the window is not shown yet.
    explicit MyFrame (Installer::Platform& platform);
    ~MyFrame() override;

    void ShowPage();
    void DestroyPage();
    void BuildWelcomePage();
    void BuildNoticePage();
    void BuildThankYouPage();

    void OnBtnNext (wxCommandEvent& event);
    void OnBtnBack (wxCommandEvent& event);
    void OnBtnLxUrl (wxCommandEvent& event);

    void Install();
    void InstallSilently();

private:
    void fitTexts();
    void addAgreeWarning();

    Installer::Platform& platform;
    wxPanel* pagePanel = nullptr;
    int currentPage = 1;
    int buttonRowY = 390;
    bool licenseAgreed = false;
    bool showAgreeWarning = false;
    wxCheckBox* agreeBox = nullptr;
    wxButton* backButton = nullptr;
    wxButton* nextButton = nullptr;
    wxButton* browserButton = nullptr;
    wxStaticText* bodyText = nullptr;
    wxStaticText* secondText = nullptr;
    wxStaticText* headingText = nullptr;
    wxStaticText* thirdText = nullptr;
    wxStaticText* titleText = nullptr;
    wxTextCtrl* licenseText = nullptr;
    bool closing = false; // set by the destructor

    wxDECLARE_EVENT_TABLE();
};
