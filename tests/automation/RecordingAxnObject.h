/*
 * Each interface method is generated from the method table and passes its position and arguments
 * to Record, where the overload of Take picked by an argument's type either logs it as an in or
 * fills it as an out. A test sets the queues and the result beforehand and reads the calls
 * afterwards, all through public members that take no lock. The object lives by its reference
 * count, so it has to be created with new.
 */
#pragma once
// An IQuorvia_KV for tests of the calls' plumbing: each method records its position and its in
// values, writes the outs it is given (in order: integers, floats, texts, arrays; the last of each
// queue serves every out after it) and returns the result it is given. Counts itself in g_LiveAutomationObjects as the real object does.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "automation/AxnDispatch.h"
#include "automation/LiveAutomationObjects.h"
#include "automation/QuorviaKvMethodMacros.h"

class RecordingAxnObject final : public quorvia_kv::IQuorvia_KV {
public:
    struct Call {
        int position;
        std::vector<platform::BusValue> in;
    };

    RecordingAxnObject() { ++g_LiveAutomationObjects; }

    // On success the caller owns one more reference; object is written on both paths and must not
    // be null.
    quorvia_kv::HRESULT QueryInterface(const char* iid, void** object) override {
        if (iid &&
            (std::strcmp(iid, quorvia_kv::IID_IUnknown) == 0 || std::strcmp(iid, quorvia_kv::IID_IQuorvia_KV) == 0)) {
            AddRef();
            *object = this;
            return quorvia_kv::S_OK;
        }
        *object = nullptr;
        return quorvia_kv::E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_Count; }
    uint32_t Release() override {
        if (--m_Count == 0) {
            --g_LiveAutomationObjects;
            // m_Count is gone after this, hence the literal zero returned.
            delete this;
            return 0;
        }
        return m_Count;
    }

// Each name brings its own comma, so a method without parameters still expands to a valid
// Record(position).
#define QUORVIA_KV_LEADING_NAME(d, t, n) , n
#define QUORVIA_KV_METHOD(position, name, count, ...)                                                            \
    quorvia_kv::HRESULT name(QUORVIA_KV_MAP(QUORVIA_KV_PARAM, QUORVIA_KV_COMMA, count, __VA_ARGS__)) override {  \
        return Record(position QUORVIA_KV_MAP(QUORVIA_KV_LEADING_NAME, QUORVIA_KV_NOTHING, count, __VA_ARGS__)); \
    }
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD
#undef QUORVIA_KV_LEADING_NAME

    std::vector<Call> calls;
    // Outs are written whatever this holds, failure codes included.
    quorvia_kv::HRESULT result = quorvia_kv::S_OK;
    std::deque<int32_t> integers;
    std::deque<float> floats;
    std::deque<std::string> texts;
    std::deque<std::vector<float>> arrays;

private:
    // Private, so that Release is the one way to destroy the object.
    ~RecordingAxnObject() = default;

    template <class... A>
    quorvia_kv::HRESULT Record(int position, A... args) {
        // Pushed before the arguments are taken, since Take appends to the last call; the fold
        // then runs left to right, so outs draw from the queues in parameter order.
        calls.push_back({position, {}});
        (Take(calls.back().in, args), ...);
        return result;
    }
    void Take(std::vector<platform::BusValue>& in, int32_t v) { in.emplace_back(v); }
    void Take(std::vector<platform::BusValue>& in, int16_t v) { in.emplace_back(v); }
    void Take(std::vector<platform::BusValue>& in, float v) { in.emplace_back(double(v)); }
    void Take(std::vector<platform::BusValue>& in, const char* v) { in.emplace_back(std::string(v ? v : "(null)")); }
    // With an empty queue the caller's variable keeps its value.
    void Take(std::vector<platform::BusValue>&, int32_t* out) {
        if (out && !integers.empty()) *out = Next(integers);
    }
    void Take(std::vector<platform::BusValue>&, int16_t* out) {
        if (out && !integers.empty()) *out = static_cast<int16_t>(Next(integers));
    }
    void Take(std::vector<platform::BusValue>&, float* out) {
        if (out && !floats.empty()) *out = Next(floats);
    }
    void Take(std::vector<platform::BusValue>&, char** out) {
        if (out && !texts.empty()) *out = NewAxnString(Next(texts));
    }
    void Take(std::vector<platform::BusValue>&, QuorviaKvArray** out) {
        if (!out || arrays.empty()) return;
        const std::vector<float> values = Next(arrays);
        *out = NewAxnArray(static_cast<int32_t>(values.size()));
        if (*out && !values.empty()) std::memcpy((*out)->data, values.data(), values.size() * sizeof(float));
    }
    // The queue must not be empty. With 3 and 9 queued, successive outs get 3, 9, 9.
    template <class T>
    static T Next(std::deque<T>& queue) {
        T value = queue.front();
        if (queue.size() > 1) queue.pop_front();
        return value;
    }

    // The creator holds the first reference.
    uint32_t m_Count = 1;
};
