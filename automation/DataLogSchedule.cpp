/*
 * Holds one channel's next row time: with interval 5, a first update at 10 sets 15, and one at
 * 15.2 is due and sets 20, not 20.2.
 */
#include "automation/DataLogSchedule.h"

bool DataLogSchedule::Due(float time, float intervalSecs) {
    if (m_NextLogTime < 0.0f) m_NextLogTime = time + intervalSecs;
    if (time < m_NextLogTime) {
        if (time < 1.0f) m_NextLogTime = 1.0f;
        return false;
    }
    m_NextLogTime += intervalSecs;
    return true;
}
