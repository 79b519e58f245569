#pragma once
// The signal generator window, as far as the frame's calibration capture uses it: it plays the
// generator's signal on the frame's output device and driver kind while a reference is
// recorded. The window itself, with its controls and waveform building, comes with the
// generator's own commands.
class CSigGen {
public:
    // Starts the generator's output.
    void Start();
    // Stops it.
    void Stop();
};
