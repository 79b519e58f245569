#pragma once
// The interval step of one logging channel: whether an update at `time` (seconds) is due for a
// row. The first update schedules the first row one interval later; each due update moves the
// next time on by exactly one interval from where it was, so after a gap the following updates
// each write a row until the schedule has caught up. A time below 1 s that is not yet due (a new
// day, a Post Process run that starts at zero) moves the next time to 1 s. Pure; one thread.
class DataLogSchedule {
public:
    // True when the update is due; the next time has then moved on.
    bool Due(float time, float intervalSecs);
    // Not scheduled: the next update starts a new schedule.
    void Reset() { m_NextLogTime = -1.0f; }
    float NextLogTime() const { return m_NextLogTime; }
    void SetNextLogTime(float time) { m_NextLogTime = time; }

private:
    float m_NextLogTime = -1.0f;  // below 0: not yet set
};
