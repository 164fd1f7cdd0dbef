// Control functions of the device simulator libinposext. They are exported
// beside the 35 inposext_* entry points and are called only by tests and the
// demo (through dlsym on the same loaded library); the program never calls them.
//
// Counting rule for "the k-th call": calls of the named entry point counted
// from the moment the control function is called, the next call being 1.
#pragma once

#include <cstdint>

extern "C" {

// Sleep hook: called whenever the simulator spends time in virtual-time mode
// (slow answers, timeouts), so a test clock can move along with it.
typedef void (*InposSimSleepHook)(uint32_t ms, void* context);

// Everything back to the power-on defaults: device not initialised, state 0,
// journal and paper emptied, faults cleared. The time mode, the device clock
// and the sleep hook are kept.
void inposextsim_reset(void);

// Reads a configuration file (format in fiscal/sim/README.md). Returns 0 when
// read, -1 when it cannot be opened, or the number of the first bad line.
int32_t inposextsim_load_config(const char* path);

// The device on the network: what inposext_initialize accepts.
void inposextsim_set_device(const char* serial, const char* ip, uint16_t port);
// State the device takes at its first good initialize (7, 4 or 9; any 0..14).
void inposextsim_set_start_state(int32_t state);
// Puts the device itself into a state now (e.g. 9: a Z report is due).
void inposextsim_set_state(int32_t state);
// The device's actual state (not what a forced answer reports).
int32_t inposextsim_state(void);
// Department 1..8: its name and VAT rate × 100.
void inposextsim_set_department(uint8_t section, const char* name, int32_t vatRate100);
void inposextsim_set_sale_limit(uint64_t hundredths);
// Z number of the last Z report, receipt counter since it, EKU number.
void inposextsim_set_counters(uint32_t lastZNo, uint32_t receiptCounter, uint32_t eruNo);
void inposextsim_set_acquirers(const int32_t* ids, int32_t count);

// From the k-th call of the named entry point on (k >= 1), `times` calls return
// `code` without doing anything. Several rules may be active at once.
void inposextsim_fail_call(const char* name, int32_t code, uint32_t k, uint32_t times);
// The next `times` calls of the named entry point take `ms` milliseconds; where
// the call has a timeout shorter than that, it spends the timeout and answers
// 100 (InposOperationTimeoutError).
void inposextsim_set_delay(const char* name, uint32_t ms, uint32_t times);
// The next `queries` state queries (ecr_state, ecr_sale_state, sale_state)
// report `state` instead of the real one.
void inposextsim_force_state(int32_t state, uint32_t queries);
// The same for one state query only (inposext_ecr_state, inposext_ecr_sale_state
// or inposext_sale_state), from its k-th call on (k >= 1); takes precedence.
void inposextsim_force_state_for(const char* name, int32_t state, uint32_t k, uint32_t queries);
// Link to the device: while down, every entry point answers 2.
void inposextsim_set_link(int32_t up);
// Lost answers: from the k-th call of the named entry point on, `times` calls
// are performed by the device but the caller gets `code` instead of the answer
// (100: the call spends its timeout; 2: a link error). Out values are not valid.
void inposextsim_lose_answer(const char* name, int32_t code, uint32_t k, uint32_t times);
// At the k-th call of the named entry point the link goes down for ms of device
// time: with performed the device still performs that call (its answer is
// lost), without it the call does not reach the device. While the link is
// down every call answers 2 after its timeout (or a second), or as soon as the
// link is back.
void inposextsim_link_down_at(const char* name, uint32_t k, uint32_t ms, int32_t performed);
// The link goes down now for ms of device time.
void inposextsim_link_down_for_ms(uint32_t ms);
// The process is killed (SIGKILL) at the k-th call of the named entry point,
// before the device performs it (after = 0) or once it is performed and the
// device state is saved, before the caller gets the answer (after = 1).
void inposextsim_kill_at(const char* name, uint32_t k, int32_t after);
// Every injected fault, delay, forced state, lost answer, link cut and kill
// rule cleared; the link up. The device itself keeps its state.
void inposextsim_clear_faults(void);
// The device's memory file (also INPOSEXTSIM_STATE at load): the device state
// is written there after every entry-point call and read back by a library
// loaded later, so the device outlives the program. Returns 1 when a saved
// state was read, 0 when the file was started from the current state.
int32_t inposextsim_set_state_file(const char* path);
// Paper: 0 out, 1 in. A paper-out device reports state 2 (not usable).
void inposextsim_set_paper(int32_t present);
// Paper runs out now and is put back after ms milliseconds of device time.
void inposextsim_paper_out_for_ms(uint32_t ms);
// The paper runs out at the k-th call of the named entry point (before the
// device performs it) and is put back ms of device time later.
void inposextsim_paper_out_at(const char* name, uint32_t k, uint32_t ms);
// Card terminal: mode 0 approves, 1 declines, 2 never finishes; after delayMs.
void inposextsim_set_card(int32_t mode, uint32_t delayMs);
// A new receipt's number shows in sale_state only ms after the sale started.
void inposextsim_set_receipt_number_delay(uint32_t ms);

// Time. In virtual mode the device's time moves only by advance_ms and by time
// the simulator spends itself (which it reports to the sleep hook).
void inposextsim_set_virtual_time(int32_t on);
void inposextsim_advance_ms(uint32_t ms);
uint64_t inposextsim_now_ms(void);
void inposextsim_set_sleep_hook(InposSimSleepHook hook, void* context);
// The device clock shows this Unix time now.
void inposextsim_set_clock(int64_t unixSeconds);

// Journals as JSON text; the pointer stays valid until the next control call.
// Call journal: [{"seq","fn","args":{...},"raw":{...},"rc"}], one per entry-point call.
const char* inposextsim_journal_json(void);
// Paper journal: [{"kind":"receipt"|"void"|"invoice"|"z_report"|"x_report"|"slip", ...}].
const char* inposextsim_paper_json(void);
void inposextsim_clear_journal(void);
uint32_t inposextsim_call_count(const char* name);
}
