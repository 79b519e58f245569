#pragma once
// CPlotOptionsPage: what the five Plot Options pages share: the page's title for its messages,
// its help topic ("Help", 1001), "Defaults" (1002), the update interval buttons, the spins bound
// to its number fields (TLimitScroll) and its colour buttons, each with the swatch beside it.
// A page edits a copy of a settings record that the sheet owns; its controls are loaded once the
// page is first shown (IsLoaded), and a page never loaded passes SaveControls unchanged.
// GUI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/DialogForm.h"
#include "platform/ui/PropertyPage.h"
#include "plots/PlotOptionsForm.h"

class TLimitScroll;

class CPlotOptionsPage : public platform::PropertyPage {
public:
    CPlotOptionsPage(const std::string& caption, const std::string& title, int helpContext);

    void OnInitDialog() override;
    void OnSetActive() override;
    // The record copy into the controls.
    virtual void LoadControls() = 0;
    // The controls into the copy; false after the user has been told what is wrong.
    virtual bool SaveControls() = 0;
    // "Defaults": the controls (and the colours) back to the page's defaults.
    virtual void OnDefaults() = 0;
    bool IsLoaded() const { return m_bLoaded; }
    const std::string& Title() const { return m_Title; }
    int HelpContext() const { return m_HelpContext; }
    // Called each time the page becomes the active tab.
    void SetActivationHandler(std::function<void()> handler) { m_OnActivated = std::move(handler); }
    // The spin bound to a control id; null when the page has none.
    TLimitScroll* Spin(int id) const;
    // The colour dialog over `parent`, open in full and starting from `colour`; true, with the
    // choice in `colour`, for OK. The overlay options dialog chooses its trace colours with it.
    static bool ChooseColour(QWidget* parent, uint32_t& colour);

protected:
    // Makes the page's controls (DialogTemplate.h) and the spins they start with.
    virtual void BuildControls() = 0;
    // The colour buttons, with the colours of the record the page edits now.
    virtual std::vector<PlotOptionsColour> Colours() = 0;
    // A click on a button or check box that is none of help, defaults or a colour button.
    virtual void OnControlClicked(int) {}

    // Makes the spins, or sets the limits, step, mode and format of those made already.
    void ApplySpins(const std::vector<PlotOptionsSpin>& spins);
    void ShowForm(const DialogForm& form);
    DialogForm ReadForm() const;
    void EnableControls(const std::map<int, bool>& enables);
    // Every colour swatch painted with its colour.
    void PaintSwatches();
    bool IsChecked(int id) const;

    // Blocks of controls the pages share, placed at (x, y) of the page, each `width` wide.
    // "Update Interval": the two buttons, the interval field and its spin's place.
    void BuildIntervalGroup(int x, int y, int width);
    // Plot Top (1005) and the range field (1006) with its label (1060), each with a spin's place.
    void BuildAmplitudeGroup(int x, int y, int width, const char* rangeLabel);
    // Start (1026) and stop (1027) in Hz; `spanButtons` adds "Full Span" and "Custom" above them.
    void BuildFrequencyGroup(int x, int y, int width, bool spanButtons);
    // A colour button and its swatch.
    void BuildColourButton(int button, int swatch, const char* text, int x, int y, int buttonWidth);
    // "Defaults" and "Help".
    void BuildPageButtons(int x, int y);

    bool m_bLoaded = false;

private:
    void OnClicked(int id);

    std::string m_Title;
    int m_HelpContext;
    std::vector<TLimitScroll*> m_Spins;
    std::function<void()> m_OnActivated;
};
