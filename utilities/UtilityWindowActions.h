#pragma once
// What a utility window asks of the frame that holds it: the close notice of its window and
// the few frame values it shows that are no record of their own. The frame implements it; the
// records and chain objects a window reads are handed to it beside this interface. GUI thread
// only.
class QObject;

class UtilityWindowActions {
public:
    // The window asks to close; the frame runs its toggle command once control is back in the
    // event loop (the window cannot go from inside its own close event).
    virtual void PostUtilityCloseNotice(QObject* window) = 0;
    // The left channel's SNR less the right's, or the reverse, by the noise-figure direction;
    // 0 without both channels' spectra.
    virtual float GetNoiseFigure() const = 0;
    // Seconds of the current wave's position (0 without a wave).
    virtual float GetFilePositionTime(bool withTimeOfDay) const = 0;

protected:
    ~UtilityWindowActions() = default;
};
