/*
 * Builds a tabbed settings sheet whose pages edit records owned by the caller, and switches it
 * between a linked and an independent channel layout. The constructor hands each page its record
 * and adds the tabs that the current layout calls for; opening the sheet then activates each added
 * page once before choosing the start page. On OK the pages are checked one by one, and the sheet
 * closes only when none refuses. Integer page codes connect tab order, check order, help and
 * defaults to the member pages. A shared initialising flag, which the pages hold by pointer, is
 * raised whenever code rather than the user changes the active page.
 */
#include "app/COptionsMain.h"

#include <QPushButton>

#include "platform/core/HelpService.h"
#include "platform/ui/ModalDialog.h"

int COptionsMain::LastSettingsPage = kPageFft;

// The settings pointer must be valid and outlive the sheet, since pages keep working on its
// records. The initialisers read the parameter rather than m_pSettings because the page members
// are declared, and so constructed, before it. Left pages start as per-channel only if
// independence is already set; right pages are always per-channel.
COptionsMain::COptionsMain(QWidget* parent, int16_t operatingMode, bool waveFileOpen, ProcessingSettingsCopy* settings,
                           TDaqDevice* daq, const std::string& dataRoot, int startPage)
    : platform::PropertySheet("Processing Settings", parent),
      m_SettingsPage(operatingMode, waveFileOpen, &settings->fft, &settings->device),
      m_ScalingLeft(operatingMode, settings->scaling, 0, settings->fft.IndependentScalingAndCalibration != 0),
      m_ScalingRight(operatingMode, settings->scaling, 1, true),
      m_TriggeringPage(operatingMode, &settings->trigger, settings->calibration),
      m_CalibrationLeft(operatingMode, settings->calibration, 0, settings->fft.IndependentScalingAndCalibration != 0,
                        &settings->fft, &settings->device),
      m_CalibrationRight(operatingMode, settings->calibration, 1, true, &settings->fft, &settings->device),
      m_DevicePage(operatingMode, waveFileOpen, &settings->device, daq, dataRoot),
      m_RunControlPage(operatingMode, &settings->runControl),
      m_OperatingMode(operatingMode),
      m_pSettings(settings),
      m_StartPage(startPage) {
    m_SettingsPage.SetIndependenceHandler([this](bool independent) { SetIndependentPages(independent); });
    m_SettingsPage.SetCaption("FFT Settings");
    m_ScalingLeft.SetCaption("Scaling");
    m_ScalingRight.SetCaption("Scaling - Right");
    m_CalibrationLeft.SetCaption("Calibration");
    m_CalibrationRight.SetCaption("Calibration - Right");
    m_TriggeringPage.SetCaption("Triggering");
    m_RunControlPage.SetCaption("Run Control");
    m_DevicePage.SetCaption("I/O Device");
    for (int code : SettingsPageTabOrder(Independent())) {
        platform::PropertyPage* page = PageOfCode(code);
        page->SetSheetInitialisingFlag(&m_bInitializing);
        AddPage(page);
    }
    // The right-channel pages may join later; they skip their checks while the sheet sets up too.
    m_ScalingRight.SetSheetInitialisingFlag(&m_bInitializing);
    m_CalibrationRight.SetSheetInitialisingFlag(&m_bInitializing);
}

// Pages are members and are destroyed before the base sheet, so they are detached while both sides
// still exist.
COptionsMain::~COptionsMain() { RemoveAllPages(); }

platform::PropertyPage* COptionsMain::PageOfCode(int code) {
    switch (code) {
    case kPageFft: return &m_SettingsPage;
    case kPageScaling: return &m_ScalingLeft;
    case kPageScalingRight: return &m_ScalingRight;
    case kPageCalibration: return &m_CalibrationLeft;
    case kPageCalibrationRight: return &m_CalibrationRight;
    case kPageTriggering: return &m_TriggeringPage;
    case kPageRunControl: return &m_RunControlPage;
    case kPageDevice: return &m_DevicePage;
    default: return nullptr;
    }
}

// Searches the independent order, so right-channel pages are found too. PageOfCode returns a page
// for each known code, so with no active page nothing matches and the result is -1.
int COptionsMain::ActivePageCode() const {
    const platform::PropertyPage* active = GetActivePage();
    for (int code : SettingsPageTabOrder(true))
        if (const_cast<COptionsMain*>(this)->PageOfCode(code) == active) return code;
    return -1;
}

void COptionsMain::OnInitDialog() {
    m_bInitializing = true;
    platform::PropertySheet::OnInitDialog();
    m_CornerButtons.Create(
        *this, kHelpId, kDefaultsId, [this] { OnHelp(); }, [this] { OnDefaults(); });
    // Every page creates its controls and loads its copy once, so OK can check them all.
    for (int i = 0; i < GetPageCount(); ++i) SetActivePage(i);
    const int start = m_StartPage == kPageLastShown ? LastSettingsPage : m_StartPage;
    // A page code may name a tab that is not in the sheet: if the last OK was on "Scaling - Right"
    // and the channels are now linked, its index is negative and the page activated last by the
    // loop above stays in front.
    if (platform::PropertyPage* page = PageOfCode(start); page && GetPageIndex(page) >= 0) SetActivePage(page);
    if (Independent()) CaptionIndependentTabs();
    LayoutSheet();
    m_bInitializing = false;
}

void COptionsMain::CaptionIndependentTabs() {
    static const char* const kCaptions[] = {"Scaling - Left", "Scaling - Right", "Calibration - Left",
                                            "Calibration - Right"};
    // Tab 0 is the FFT page, so tab 1 takes kCaptions[0] and tab 4 takes kCaptions[3]. This holds
    // only while both right-channel pages are in the sheet.
    for (int tab = 1; tab <= 4; ++tab) SetPageCaption(tab, kCaptions[tab - 1]);
}

bool COptionsMain::CheckPage(int code) {
    switch (code) {
    case kPageFft: return m_SettingsPage.SaveControls();
    case kPageScaling: return m_ScalingLeft.SaveControls();
    case kPageScalingRight: return m_ScalingRight.SaveControls();
    case kPageCalibration: return m_CalibrationLeft.ValidateAndApply();
    case kPageCalibrationRight: return m_CalibrationRight.ValidateAndApply();
    case kPageTriggering: return m_TriggeringPage.SaveControls();
    case kPageRunControl: return m_RunControlPage.SaveControls();
    case kPageDevice: return m_DevicePage.SaveControls();
    default: return true;
    }
}

// Restores the earlier flag value instead of clearing it, so a call made during a longer set-up
// does not end that set-up early.
void COptionsMain::ActivateWithoutCheck(platform::PropertyPage* page) {
    const bool was = m_bInitializing;
    m_bInitializing = true;
    SetActivePage(page);
    m_bInitializing = was;
}

void COptionsMain::ValidateAndClose() {
    for (int code : SettingsPageCheckOrder(Independent())) {
        platform::PropertyPage* page = PageOfCode(code);
        // A page that is not shown has no controls to read.
        if (GetPageIndex(page) < 0 || !page->IsInitialised()) continue;
        // Checking also saves, so pages that passed before a failure have already written to the
        // settings copy when the sheet stays open.
        if (CheckPage(code)) continue;
        if (GetActivePage() != page) ActivateWithoutCheck(page);
        return;
    }
    LastSettingsPage = ActivePageCode();
    accept();
}

// Most branches reset the record first and then refill the controls from it; in the reverse order
// the page would go on showing the old values. The calibration and device pages do their reset in
// a single call.
void COptionsMain::OnDefaults() {
    switch (ActivePageCode()) {
    case kPageFft:
        ResetFftSettingsDefaults(m_pSettings->fft, m_SettingsPage.IsFormatLocked());
        m_SettingsPage.LoadControls();
        break;
    case kPageScaling:
        m_ScalingLeft.ResetToDefaults();
        m_ScalingLeft.FillControls();
        break;
    case kPageScalingRight:
        m_ScalingRight.ResetToDefaults();
        m_ScalingRight.FillControls();
        break;
    case kPageTriggering:
        ResetTriggerDefaults(m_pSettings->trigger);
        m_TriggeringPage.FillControls();
        break;
    case kPageCalibration: m_CalibrationLeft.ResetToDefaults(); break;
    case kPageCalibrationRight: m_CalibrationRight.ResetToDefaults(); break;
    case kPageRunControl:
        ResetRunControlDefaults(m_pSettings->runControl);
        m_RunControlPage.FillControls();
        break;
    case kPageDevice: m_DevicePage.ResetDriverKind(); break;
    default: break;
    }
}

void COptionsMain::OnHelp() {
    // A context of 0 means the page has no topic, and nothing is opened.
    if (const int context = SettingsPageHelpContext(ActivePageCode())) platform::ShowHelpTopic(context);
}

void COptionsMain::SetIndependentPages(bool independent) {
    // Moving the pages around checks none of them: the user is still on the FFT page.
    const bool was = m_bInitializing;
    m_bInitializing = true;
    // The pages after "Scaling" are taken out and added again so that the right-channel pages land
    // beside their left partners: FFT 0, Scaling 1 and 2, Calibration 3 and 4, then Triggering,
    // Run Control and I/O Device.
    if (independent) {
        for (platform::PropertyPage* page : {static_cast<platform::PropertyPage*>(&m_CalibrationLeft),
                                             static_cast<platform::PropertyPage*>(&m_TriggeringPage),
                                             static_cast<platform::PropertyPage*>(&m_RunControlPage),
                                             static_cast<platform::PropertyPage*>(&m_DevicePage)})
            RemovePage(page);
        for (int code : {kPageScalingRight, kPageCalibration, kPageCalibrationRight, kPageTriggering, kPageRunControl,
                         kPageDevice}) {
            platform::PropertyPage* page = PageOfCode(code);
            AddPage(page);
            // Activating each page gives a newly joined one its controls; without them
            // ValidateAndClose would skip it as uninitialised.
            SetActivePage(page);
        }
        SetActivePage(&m_SettingsPage);
        CaptionIndependentTabs();
        m_ScalingLeft.SetChannel(0, true);
        m_ScalingRight.SetChannel(1, true);
        m_CalibrationLeft.SetChannel(0, true);
        m_CalibrationRight.SetChannel(1, true);
    } else {
        // Removal only takes the tabs out; the page objects remain members and can rejoin later.
        // Calibration moves from tab 3 to tab 2, which is why the captions are set by these
        // indexes.
        RemovePage(&m_ScalingRight);
        RemovePage(&m_CalibrationRight);
        SetPageCaption(1, "Scaling");
        SetPageCaption(2, "Calibration");
    }
    LayoutSheet();
    m_bInitializing = was;
}
