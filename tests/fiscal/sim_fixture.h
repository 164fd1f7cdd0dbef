// Test access to the device simulator: the same libinposext.so the component
// loads from the program's folder, opened here too so tests can steer it
// through its inposextsim_* control functions (one loaded copy, one device).
#pragma once

#include "fiscal/inpos_records.h"
#include "fiscal/sim/inposext_sim.h"
#include "tests/fixtures/test_seams.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Wraps one dlopen handle to the simulator and resolves each control function by name each time it
// is called. A misspelt export therefore throws in the test that uses it, not when the object is
// built.
class SimLib {
public:
    SimLib() {
        // Opening the same path the component uses matters: the dynamic loader hands back the copy
        // that is already loaded for that file, so what the tests steer here is the device the
        // component talks to.
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/libinposext.so");
        // RTLD_NOW binds every symbol at open, so an unresolved import fails here with dlerror's
        // text. RTLD_LOCAL keeps the library's exports out of the global symbol namespace.
        handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw std::runtime_error(std::string("cannot open simulator: ") + dlerror());
        // Every construction resets the simulator, so each fixture starts from its reset state
        // whatever an earlier test steered.
        reset();
    }
    ~SimLib() {
        if (handle_) {
            // The sleep hook is removed before dlclose so the library keeps no pointer into a
            // SimClock. In SimTest the clock is already gone by then, because members are
            // destroyed in reverse order and clock is declared after sim.
            sym<void (*)(InposSimSleepHook, void*)>("inposextsim_set_sleep_hook")(nullptr, nullptr);
            dlclose(handle_);
        }
    }
    // Copying is deleted so the handle has one owner and is closed once.
    SimLib(const SimLib&) = delete;
    SimLib& operator=(const SimLib&) = delete;

    // The export is looked up on every call and cast to F. F must match the exported signature
    // exactly, because reinterpret_cast checks nothing. A missing name throws instead of returning
    // null.
    template <class F> F sym(const char* name) const {
        void* p = dlsym(handle_, name);
        if (!p) throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<F>(p);
    }

    void reset() { sym<void (*)()>("inposextsim_reset")(); }
    void setDevice(const char* serial, const char* ip, uint16_t port) {
        sym<void (*)(const char*, const char*, uint16_t)>("inposextsim_set_device")(serial, ip, port);
    }
    void setStartState(int s) { sym<void (*)(int32_t)>("inposextsim_set_start_state")(s); }
    void setState(int s) { sym<void (*)(int32_t)>("inposextsim_set_state")(s); }
    int state() { return sym<int32_t (*)()>("inposextsim_state")(); }
    void setDepartment(uint8_t s, const char* name, int32_t rate) {
        sym<void (*)(uint8_t, const char*, int32_t)>("inposextsim_set_department")(s, name, rate);
    }
    void setSaleLimit(uint64_t v) { sym<void (*)(uint64_t)>("inposextsim_set_sale_limit")(v); }
    void setCounters(uint32_t z, uint32_t receipts, uint32_t eru) {
        sym<void (*)(uint32_t, uint32_t, uint32_t)>("inposextsim_set_counters")(z, receipts, eru);
    }
    // From the k-th call of fn on, times consecutive calls return code. With k 2 and times 2, as
    // in the fault test, calls 2 and 3 fail and call 4 goes through.
    void failCall(const char* fn, int32_t code, uint32_t k = 1, uint32_t times = 1) {
        sym<void (*)(const char*, int32_t, uint32_t, uint32_t)>("inposextsim_fail_call")(fn, code, k, times);
    }
    // fn answers ms late for the next times calls. In virtual time a delay longer than the
    // caller's timeout ends at the timeout: a 7000 ms delay against a 5000 ms timeout advances the
    // device by exactly 5000 ms.
    void setDelay(const char* fn, uint32_t ms, uint32_t times = 1) {
        sym<void (*)(const char*, uint32_t, uint32_t)>("inposextsim_set_delay")(fn, ms, times);
    }
    // The next queries state queries report s, then the real state returns. forceState(3, 2) gives
    // 3, 3, then 7 in the fault test.
    void forceState(int32_t s, uint32_t queries) {
        sym<void (*)(int32_t, uint32_t)>("inposextsim_force_state")(s, queries);
    }
    void forceStateFor(const char* fn, int32_t s, uint32_t k, uint32_t queries) {
        sym<void (*)(const char*, int32_t, uint32_t, uint32_t)>("inposextsim_force_state_for")(fn, s, k,
                                                                                               queries);
    }
    // While the link is down, a state query fails with the connection error, as the fault test
    // shows.
    void setLink(bool up) { sym<void (*)(int32_t)>("inposextsim_set_link")(up ? 1 : 0); }
    // The device performs the k-th call of fn, the caller gets code instead of its answer.
    void loseAnswer(const char* fn, int32_t code, uint32_t k = 1, uint32_t times = 1) {
        sym<void (*)(const char*, int32_t, uint32_t, uint32_t)>("inposextsim_lose_answer")(fn, code, k, times);
    }
    // At the k-th call of fn the link goes down for ms (performed: that call still reaches the device).
    void linkDownAt(const char* fn, uint32_t k, uint32_t ms, bool performed) {
        sym<void (*)(const char*, uint32_t, uint32_t, int32_t)>("inposextsim_link_down_at")(fn, k, ms,
                                                                                           performed ? 1 : 0);
    }
    void clearFaults() { sym<void (*)()>("inposextsim_clear_faults")(); }
    void linkDownFor(uint32_t ms) { sym<void (*)(uint32_t)>("inposextsim_link_down_for_ms")(ms); }
    void killAt(const char* fn, uint32_t k, bool after) {
        sym<void (*)(const char*, uint32_t, int32_t)>("inposextsim_kill_at")(fn, k, after ? 1 : 0);
    }
    // Returns the simulator's code. The state-file test gets 0 when it names a fresh file or
    // detaches with an empty path, and 1 when the named file already holds a device.
    int32_t setStateFile(const QString& path) {
        return sym<int32_t (*)(const char*)>("inposextsim_set_state_file")(path.toLocal8Bit().constData());
    }
    void setPaper(bool in) { sym<void (*)(int32_t)>("inposextsim_set_paper")(in ? 1 : 0); }
    void paperOutFor(uint32_t ms) { sym<void (*)(uint32_t)>("inposextsim_paper_out_for_ms")(ms); }
    // At the k-th call of fn the paper runs out for ms of device time.
    void paperOutAt(const char* fn, uint32_t k, uint32_t ms) {
        sym<void (*)(const char*, uint32_t, uint32_t)>("inposextsim_paper_out_at")(fn, k, ms);
    }
    // The simulator tests pair mode 0 with approval after delayMs, mode 1 with a decline and mode
    // 2 with a payment that never finishes.
    void setCard(int mode, uint32_t delayMs) {
        sym<void (*)(int32_t, uint32_t)>("inposextsim_set_card")(mode, delayMs);
    }
    void setReceiptNumberDelay(uint32_t ms) {
        sym<void (*)(uint32_t)>("inposextsim_set_receipt_number_delay")(ms);
    }
    void setAcquirers(const int32_t* ids, int32_t n) {
        sym<void (*)(const int32_t*, int32_t)>("inposextsim_set_acquirers")(ids, n);
    }
    // Puts the device on simulated time, whose clock moves through advance calls; SimClock drives
    // those from the test clock's sleeps.
    void setVirtualTime(bool on) { sym<void (*)(int32_t)>("inposextsim_set_virtual_time")(on ? 1 : 0); }
    void advance(uint32_t ms) { sym<void (*)(uint32_t)>("inposextsim_advance_ms")(ms); }
    uint64_t nowMs() { return sym<uint64_t (*)()>("inposextsim_now_ms")(); }
    void setSleepHook(InposSimSleepHook hook, void* ctx) {
        sym<void (*)(InposSimSleepHook, void*)>("inposextsim_set_sleep_hook")(hook, ctx);
    }
    void setClock(int64_t unix) { sym<void (*)(int64_t)>("inposextsim_set_clock")(unix); }
    int32_t loadConfig(const char* path) {
        return sym<int32_t (*)(const char*)>("inposextsim_load_config")(path);
    }
    uint32_t calls(const char* fn) { return sym<uint32_t (*)(const char*)>("inposextsim_call_count")(fn); }
    void clearJournal() { sym<void (*)()>("inposextsim_clear_journal")(); }

    // Both logs arrive as JSON text. Text that is not a JSON array yields an empty QJsonArray, so
    // a broken log makes size checks fail instead of crashing.
    QJsonArray journal() {
        return QJsonDocument::fromJson(sym<const char* (*)()>("inposextsim_journal_json")()).array();
    }
    QJsonArray paper() {
        return QJsonDocument::fromJson(sym<const char* (*)()>("inposextsim_paper_json")()).array();
    }
    // Journal entries of one entry point, in call order.
    QJsonArray callsOf(const QString& fn) {
        QJsonArray out;
        for (const auto& v : journal())
            if (v.toObject().value("fn").toString() == fn) out.append(v);
        return out;
    }

private:
    void* handle_ = nullptr;
};

// A test clock whose sleeps also move the simulated device's time, and which
// follows the time the device spends itself (slow answers).
class SimClock : public TestClock {
public:
    // Turns virtual time on and registers this object as the device's sleep hook, so time moves
    // both ways. The test's sleeps advance the device, and the device's own waits advance the test
    // clock.
    explicit SimClock(SimLib& sim) : sim_(sim) {
        sim_.setVirtualTime(true);
        sim_.setSleepHook(&SimClock::onDeviceSleep, this);
    }
    ~SimClock() override { sim_.setSleepHook(nullptr, nullptr); }
    // The device is advanced after the test clock, and only for positive ms, because advance takes
    // an unsigned count and a negative ms would wrap to a huge value.
    void sleepMs(int ms, bool processEvents = false) override {
        TestClock::sleepMs(ms, processEvents);
        if (ms > 0) sim_.advance(uint32_t(ms));
    }

private:
    // ctx is the SimClock registered in the constructor, so the hook has to be cleared before that
    // object dies, which the destructor does. The wait of a slow answer reaches the test clock
    // this way.
    static void onDeviceSleep(uint32_t ms, void* ctx) { static_cast<SimClock*>(ctx)->advance(qint64(ms)); }
    SimLib& sim_;
};

// The simulator's default device.
inline constexpr const char* kSimSerial = "KVS000000001";
// These are the values the tests initialize with successfully without calling setDevice. The
// serial, address and port checks in the simulator tests compare each rejected case against them.
inline constexpr const char* kSimIp = "192.168.1.50";
inline constexpr uint16_t kSimPort = 5000;
