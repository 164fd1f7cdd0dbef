// libinposext: a simulated Turkish fiscal cash register behind the device
// maker's 35 entry points. State transitions and codes: see README.md.
#include "fiscal/sim/inposext_sim.h"
#include "fiscal/inpos_records.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <unistd.h>

// Gives the entry points C linkage and default visibility, so the shared library exports them
// under their plain names even when the rest is built with hidden visibility.
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using u128 = unsigned __int128;

// Phase of the open receipt as reported to the caller; salePhase() reports PhasePaying while a
// card payment is pending, whatever the receipt's own phase is.
enum SalePhase : int32_t { PhaseNone = 0, PhaseOpen = 1, PhasePaying = 2, PhaseDone = 3, PhaseVoided = 4 };

// Register states the simulator moves between; reportedState() can mask any of them as S_NotUsable
// while the paper is out.
constexpr int32_t S_Init = 0, S_NotUsable = 2, S_Login = 4, S_Sale = 5, S_Invoice = 6, S_Main = 7,
                  S_ZRequired = 9, S_CardActive = 12, S_CardCanceled = 13;

// ---- small JSON writer

std::string jsonString(const std::string& s) {
    // Escapes quotes, backslashes and control bytes, copies ASCII as is, and checks each
    // multi-byte sequence: a lead byte whose continuation bytes are missing or wrong becomes
    // U+FFFD and the scan moves on by one byte.
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (c < 0x80) {
            out += char(c);
            ++i;
        } else {
            // keep well-formed UTF-8, replace stray bytes (a name cut inside a letter)
            size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
            bool ok = len > 0 && i + len <= n;
            for (size_t k = 1; ok && k < len; ++k)
                ok = (p[i + k] & 0xC0) == 0x80;
            if (ok) {
                out.append(s, i, len);
                i += len;
            } else {
                out += "\\ufffd";
                ++i;
            }
        }
    }
    out += '"';
    return out;
}

// Lower-case hex, two digits per byte with the high nibble first; used both for raw struct dumps
// in the journal and for encoding strings in the state file.
std::string hex(const void* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// Builds one flat JSON object by appending "key":value pairs in call order; raw() takes
// already-encoded JSON, which is how nested arrays and objects are inserted.
class JsonObject {
public:
    JsonObject& num(const char* key, long long v) { return raw(key, std::to_string(v)); }
    JsonObject& unum(const char* key, unsigned long long v) { return raw(key, std::to_string(v)); }
    JsonObject& str(const char* key, const std::string& v) { return raw(key, jsonString(v)); }
    JsonObject& boolean(const char* key, bool v) { return raw(key, v ? "true" : "false"); }
    JsonObject& raw(const char* key, const std::string& json) {
        if (!body_.empty()) body_ += ',';
        body_ += jsonString(key) + ':' + json;
        return *this;
    }
    bool empty() const { return body_.empty(); }
    std::string text() const { return '{' + body_ + '}'; }

private:
    std::string body_;
};

// Reads a C string from a fixed-size field that may lack its terminator: it stops at the first NUL
// or after max bytes, and a null pointer gives an empty string.
std::string cText(const char* p, size_t max) {
    if (!p) return {};
    size_t n = 0;
    while (n < max && p[n])
        ++n;
    return std::string(p, n);
}

// ---- the device

struct Department {
    // Department name and VAT rate; the rate is in hundredths of a percent, so 1000 means 10%.
    std::string name;
    int32_t vat = 0; // × 100
};

// The caller's item as sent, plus the amounts derived from it by checkItem(), all in hundredths of
// the currency.
struct Line {
    TInposEcrSaleItem item{};
    uint64_t gross = 0, discount = 0, net = 0;
};

// One document in the device's memory. It stays in Device::receipts after it is finished or
// voided, so receipt_data lookups and Z reports can still reach it.
struct Receipt {
    uint32_t receiptNo = 0, zNo = 0, eruNo = 0, time = 0;
    uint64_t startedMs = 0;
    bool invoice = false;
    int32_t saleType = 0;
    std::string cashier;
    std::vector<Line> lines;
    uint64_t cash = 0, card = 0, change = 0;
    uint32_t cardCount = 0;
    SalePhase phase = PhaseOpen;
    TInposInvoiceData invoiceData{};

    // The sum of net line amounts; no VAT is added because prices already include it.
    uint64_t total() const {
        uint64_t t = 0;
        for (const auto& l : lines)
            t += l.net;
        return t;
    }
    uint64_t paid() const { return cash + card; }
    // Never negative: overpaid cash shows as 0 still to pay, and the surplus becomes change when
    // the receipt closes.
    uint64_t toPay() const {
        const uint64_t t = total();
        return paid() >= t ? 0 : t - paid();
    }
};

// Makes calls to fn fail with code. With skip = 2 and times = 1, calls 1 and 2 pass and call 3
// fails; UINT32_MAX times never runs out.
struct FaultRule {
    std::string fn;
    int32_t code = 0;
    uint32_t skip = 0; // calls to let through before failing
    uint32_t times = 0;
};

// Makes the k-th and following state queries of fn answer state instead of the device's real
// state, for times queries.
struct ForcedStateRule {
    std::string fn;
    int32_t state = 0;
    uint32_t skip = 0;
    uint32_t times = 0;
};

// Makes each of the next times calls to fn take ms of device time before answering; UINT32_MAX
// times means every call.
struct DelayRule {
    std::string fn;
    uint32_t ms = 0;
    uint32_t times = 0;
};

// The device performs the call, but its answer never reaches the caller.
struct LostRule {
    // Matches by fn; skip calls pass, then times answers are replaced by code, with UINT32_MAX
    // times meaning without limit.
    std::string fn;
    int32_t code = 0; // what the caller gets instead (100 timeout, 2 link error)
    uint32_t skip = 0;
    uint32_t times = 0;
};

// At the k-th call the link goes down for ms of device time.
struct LinkDownRule {
    // ms is reset to 0 once the rule fires, so each rule acts once.
    std::string fn;
    uint32_t skip = 0;
    uint32_t ms = 0;
    bool performed = false; // the call itself reaches the device (its answer is lost)
};

// The process dies (SIGKILL) at the k-th call, before or after the device performed it.
struct KillRule {
    // Only skip is consumed; once it reaches 0 the rule fires, which ends the process anyway.
    std::string fn;
    uint32_t skip = 0;
    bool after = false;
};

// The paper runs out at the k-th call (before the device performs it), for ms of device time.
struct PaperOutRule {
    // ms is reset to 0 once the rule fires, so each rule acts once.
    std::string fn;
    uint32_t skip = 0;
    uint32_t ms = 0;
};

// The whole simulated register: configuration, counters, stored documents, the open sale, injected
// faults and the clock. One instance lives behind dev(), and every access goes through lock().
struct Device {
    // configuration
    std::string serial = "KVS000000001";
    std::string ip = "192.168.1.50";
    uint16_t port = 5000;
    int32_t startState = S_Main;
    // Upper bound on a normal receipt's total; invoices are not checked against it.
    uint64_t saleLimit = 990000; // 9.900,00
    uint32_t eruNo = 1;
    Department depts[8];
    int32_t cardMode = 0; // 0 approve, 1 decline, 2 never
    uint32_t cardDelayMs = 1500;
    uint32_t receiptNoDelayMs = 0;
    std::vector<int32_t> acquirers{1, 12, 46};

    // runtime
    bool initialized = false;
    // Set by the first successful initialize and saved in the state file; only that first call
    // moves the device to startState.
    bool everInitialized = false;
    int32_t state = S_Init;
    uint32_t lastZNo = 0;
    // Receipt number within the current Z period; z_report resets it to 0, so the next receipt
    // gets number 1.
    uint32_t receiptCounter = 0;
    int64_t lastZTime = 0;
    std::vector<Receipt> receipts; // every document of the device's memory
    // Index into receipts, not a pointer, because push_back can move the vector; -1 means no sale
    // is open.
    int current = -1;              // index of the open sale
    std::string cashierName;
    bool paperOut = false;
    std::optional<uint64_t> paperBackAtMs;
    bool linkUp = true;
    // Answer for the next forcedQueries state queries of any query function, used once no
    // per-function rule applies.
    int32_t forcedState = -1;
    uint32_t forcedQueries = 0;
    bool cardPending = false;
    uint64_t cardAmount = 0;
    // Device time in ms at which tick() settles the pending card payment.
    uint64_t cardDueMs = 0;
    bool keysBlocked = false;
    TInposCallback callback = nullptr;
    std::vector<FaultRule> faults;
    std::vector<DelayRule> delays;
    std::vector<ForcedStateRule> forcedStates;
    std::vector<LostRule> lost;
    std::vector<LinkDownRule> linkDowns;
    std::vector<KillRule> kills;
    std::vector<PaperOutRule> paperOuts;
    // While set and not yet reached, every gated call waits and then fails with a connection
    // error; tick() clears it once the time has passed.
    std::optional<uint64_t> linkBackAtMs; // the link is down until then

    // time
    bool virtualTime = false;
    // In virtual mode nowMs() returns this value and it moves only through spend() or
    // inposextsim_advance_ms; in real mode the steady clock since realStart is used.
    uint64_t virtualMs = 0;
    std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
    // Wall-clock seconds at device ms 0, so unixNow() is clockBase plus whole seconds of device
    // time.
    int64_t clockBase = int64_t(std::time(nullptr)); // Unix seconds at ms 0
    InposSimSleepHook sleepHook = nullptr;
    void* sleepContext = nullptr;

    // journals
    std::vector<std::string> journal;
    std::vector<std::string> paper;
    // Calls per entry-point name, counted on entry even when the call then fails.
    std::map<std::string, uint32_t> counts;
    uint64_t seq = 0;
    // Keeps the last JSON text alive so the returned char pointer stays valid until the next
    // journal or paper request.
    std::string outText;

    Device() { defaultDepartments(); }

    void defaultDepartments() {
        // Sections 1–4 get the rates 0, 1, 10 and 20 percent named by their numbers; sections 5–8
        // get generic names at 20 percent.
        const char* names[4] = {"0", "1", "10", "20"};
        const int32_t rates[4] = {0, 100, 1000, 2000};
        for (int i = 0; i < 8; ++i) {
            if (i < 4) {
                depts[i] = {names[i], rates[i]};
            } else {
                depts[i] = {"KISIM " + std::to_string(i + 1), 2000};
            }
        }
    }

    uint64_t nowMs() const {
        if (virtualTime) return virtualMs;
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - realStart)
                            .count());
    }
    int64_t unixNow() const { return clockBase + int64_t(nowMs() / 1000); }

    // Lets device time pass. In virtual mode the clock jumps and the harness's hook is told how
    // far, instead of sleeping; in both modes tick() then runs the events that became due.
    void spend(uint32_t ms) {
        if (ms == 0) return;
        if (virtualTime) {
            virtualMs += ms;
            if (sleepHook) sleepHook(ms, sleepContext);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        tick();
    }

    Receipt* open() { return current >= 0 ? &receipts[size_t(current)] : nullptr; }

    // A lack of paper hides the real state without changing it, so the state comes back unchanged
    // once paper is put back.
    int32_t reportedState() const { return paperOut ? S_NotUsable : state; }

    // The callback fires only on a real change and is called with the lock held, so a callback
    // that calls back into an entry point on the same thread relies on the recursive mutex.
    void setState(int32_t s) {
        if (s == state) return;
        state = s;
        if (callback) callback(reportedState(), salePhase());
    }

    int32_t salePhase() {
        if (const Receipt* r = open()) return cardPending ? PhasePaying : r->phase;
        return PhaseNone;
    }

    // Every per-function rule for fn whose skip is not used up counts this query; the first rule
    // that is due answers it and uses one of its times. Global forcing is used only if no rule
    // answered, and the real state last.
    int32_t queryState(const std::string& fn) {
        std::optional<int32_t> forced;
        for (auto& f : forcedStates) {
            if (f.fn != fn || f.times == 0) continue;
            if (f.skip > 0) {
                --f.skip;
            } else if (!forced) {
                --f.times;
                forced = f.state;
            }
        }
        if (forced) return *forced;
        if (forcedQueries > 0) {
            --forcedQueries;
            return forcedState;
        }
        return reportedState();
    }

    // Time-driven events: paper put back, card terminal answering, printing.
    void tick() {
        // Order matters: paper coming back first lets tryFinishReceipt() below print a receipt
        // that was waiting for paper in the same tick.
        if (linkBackAtMs && nowMs() >= *linkBackAtMs) linkBackAtMs.reset();
        if (paperBackAtMs && nowMs() >= *paperBackAtMs) {
            paperBackAtMs.reset();
            paperOut = false;
        }
        Receipt* r = open();
        // Card mode 2 leaves the payment pending for ever; approval adds the amount and returns
        // the receipt to its sale state, decline sets S_CardCanceled and leaves the receipt's
        // phase as PhasePaying.
        if (r && cardPending && cardMode != 2 && nowMs() >= cardDueMs) {
            cardPending = false;
            if (cardMode == 0) {
                r->card += cardAmount;
                ++r->cardCount;
                r->phase = PhaseOpen;
                setState(r->invoice ? S_Invoice : S_Sale);
            } else {
                setState(S_CardCanceled);
            }
            cardAmount = 0;
        }
        tryFinishReceipt();
    }

    // A receipt whose payments reach its total prints and closes by itself.
    void tryFinishReceipt() {
        // Invoices are skipped: they close only through inposext_end_sale_with_invoice. An empty
        // receipt never closes by itself, even though its total of 0 is already reached.
        Receipt* r = open();
        if (!r || r->invoice || cardPending || r->lines.empty() || r->paid() < r->total()) return;
        if (paperOut) return; // prints as soon as paper is back
        // Overpayment is possible only in cash, since a card payment may not exceed what is still
        // to pay, so the surplus is cash to give back.
        r->change = r->paid() - r->total();
        finish(*r, PhaseDone, "receipt");
    }

    // Prints the document, voids included, then drops the open sale and returns to the main menu;
    // the receipt itself stays in receipts with its final phase.
    void finish(Receipt& r, SalePhase phase, const char* kind) {
        r.phase = phase;
        paper.push_back(documentJson(r, kind));
        current = -1;
        cardPending = false;
        setState(S_Main);
    }

    // zNo is the period that is still open, one above the last Z report. The returned reference
    // points into receipts and is only good until another receipt is added.
    Receipt& startReceipt(bool invoice) {
        Receipt r;
        r.receiptNo = ++receiptCounter;
        r.zNo = lastZNo + 1;
        r.eruNo = eruNo;
        r.time = uint32_t(unixNow());
        r.startedMs = nowMs();
        r.invoice = invoice;
        r.saleType = invoice ? 1 : 0;
        r.cashier = cashierName;
        receipts.push_back(r);
        current = int(receipts.size()) - 1;
        setState(invoice ? S_Invoice : S_Sale);
        return receipts.back();
    }

    // VAT is included in the prices; it is computed per department on the sums.
    uint64_t vatOf(const Receipt& r) const {
        // Indexed by section number; checkItem() keeps sections in 1..8, so slot 0 stays unused.
        uint64_t sums[9] = {};
        for (const auto& l : r.lines)
            sums[l.item.Section] += l.net;
        uint64_t vat = 0;
        for (int d = 1; d <= 8; ++d) {
            const auto rate = uint64_t(depts[d - 1].vat < 0 ? 0 : depts[d - 1].vat);
            if (sums[d] == 0 || rate == 0) continue;
            // Extracts VAT from a VAT-inclusive sum as sum × rate / (10000 + rate), rounded half
            // up. For 10.00 in a 10% section: (1000 × 1000 × 2 + 11000) / 22000 = 91, that is
            // 0.91.
            const u128 num = u128(sums[d]) * rate * 2 + (10000 + rate);
            vat += uint64_t(num / (u128(10000 + rate) * 2));
        }
        return vat;
    }

    // A voided document collected nothing: its whole total stays unpaid.
    void totalsOf(const Receipt& r, TInposEcrSaleTotals& t) const {
        // A voided receipt keeps its lines and payments in memory; only the reported totals treat
        // it as unpaid.
        const bool voided = r.phase == PhaseVoided;
        t.TotalAmount = r.total();
        t.TotalVat = vatOf(r);
        t.AmountToPay = voided ? r.total() : r.toPay();
        t.CashPaymentAmount = voided ? 0 : r.cash;
        t.CreditCardPaymentAmount = voided ? 0 : r.card;
        t.ItemCount = uint32_t(r.lines.size());
    }

    // The printed form of a document as one JSON object; invoice fields are added only for
    // invoices.
    std::string documentJson(const Receipt& r, const char* kind) const {
        std::string lines = "[";
        for (size_t i = 0; i < r.lines.size(); ++i) {
            const Line& l = r.lines[i];
            JsonObject o;
            o.str("name", cText(l.item.Name, sizeof l.item.Name))
                .num("section", l.item.Section)
                .num("unit", int(l.item.Unit))
                .unum("unitPrice", l.item.UnitPrice)
                .unum("multiplier", l.item.Multiplier)
                .num("discountRate", l.item.DiscountRate)
                .unum("discountAmount", l.item.DiscountAmount)
                .unum("gross", l.gross)
                .unum("discount", l.discount)
                .unum("net", l.net);
            if (i) lines += ',';
            lines += o.text();
        }
        lines += ']';
        JsonObject o;
        o.str("kind", kind)
            .unum("receiptNo", r.receiptNo)
            .unum("zNo", r.zNo)
            .unum("eruNo", r.eruNo)
            .unum("time", r.time)
            .str("cashier", r.cashier)
            .num("saleType", r.saleType)
            .raw("lines", lines)
            .unum("total", r.total())
            .unum("vat", vatOf(r))
            .unum("cash", r.cash)
            .unum("card", r.card)
            .unum("change", r.change);
        if (r.invoice) {
            const TInposInvoiceData& d = r.invoiceData;
            o.num("invoiceType", d.invoiceType)
                .num("noType", d.noType)
                .str("customerNo", cText(d.customerNo, sizeof d.customerNo))
                .str("invoiceNo", cText(d.invoiceNo, sizeof d.invoiceNo))
                .unum("slipCount", d.slipCount)
                .unum("printDeliveryNote", d.printDeliveryNote);
        }
        return o.text();
    }

    // Sums only finished documents of one Z period and counts voided ones separately; an open or
    // pending sale in that period is left out. Cash is net of change given back.
    std::string reportJson(const char* kind, uint32_t zNo) const {
        uint64_t total = 0, cash = 0, card = 0, vat = 0;
        uint32_t count = 0, voids = 0;
        for (const auto& r : receipts) {
            if (r.zNo != zNo) continue;
            if (r.phase == PhaseVoided) {
                ++voids;
            } else if (r.phase == PhaseDone) {
                ++count;
                total += r.total();
                vat += vatOf(r);
                cash += r.cash - r.change;
                card += r.card;
            }
        }
        JsonObject o;
        o.str("kind", kind)
            .unum("zNo", zNo)
            .unum("time", uint64_t(unixNow()))
            .unum("receipts", count)
            .unum("voids", voids)
            .unum("total", total)
            .unum("vat", vat)
            .unum("cash", cash)
            .unum("card", card);
        return o.text();
    }

    // ---- configuration file
    int32_t loadConfig(const char* path);

    // The configuration is not kept, nor the callback, the rules or the journals: all go back to
    // the constructor's defaults. The state file path lives outside Device and stays named.
    void resetAll() {
        // the harness's time settings survive: only the device starts over
        Device fresh;
        fresh.virtualTime = virtualTime;
        fresh.virtualMs = virtualMs;
        fresh.realStart = realStart;
        fresh.clockBase = clockBase;
        fresh.sleepHook = sleepHook;
        fresh.sleepContext = sleepContext;
        *this = std::move(fresh);
    }
};

// Function-local statics are built on first use, so ConfigAtLoad can reach the device during
// static initialisation whatever order the statics are set up in.
Device& dev() {
    static Device d;
    return d;
}

// Recursive because a state callback runs with the lock held and may call an entry point on the
// same thread.
std::recursive_mutex& lock() {
    static std::recursive_mutex m;
    return m;
}

// Accepts exactly four dot-separated parts of 1–3 digits, each at most 255. An empty part, such as
// from a leading, trailing or doubled dot, fails, and so do signs and spaces.
bool validIp(const std::string& ip) {
    int parts = 0;
    size_t i = 0;
    while (i <= ip.size()) {
        size_t j = ip.find('.', i);
        if (j == std::string::npos) j = ip.size();
        const std::string part = ip.substr(i, j - i);
        if (part.empty() || part.size() > 3) return false;
        for (char c : part)
            if (c < '0' || c > '9') return false;
        if (std::stoi(part) > 255) return false;
        ++parts;
        i = j + 1;
    }
    return parts == 4;
}

// Accepts the words main, mainmenu, login, zreport and z, or any decimal state number from 0 to
// one below kInposEcrStateCount; anything else gives -1.
int32_t stateFromWord(const std::string& w) {
    if (w == "main" || w == "mainmenu") return S_Main;
    if (w == "login") return S_Login;
    if (w == "zreport" || w == "z") return S_ZRequired;
    char* end = nullptr;
    const long v = std::strtol(w.c_str(), &end, 10);
    if (end && *end == 0 && !w.empty() && v >= 0 && v < kInposEcrStateCount) return int32_t(v);
    return -1;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// strtoull would wrap a negative number to a huge value, so a leading minus is rejected; trailing
// characters are rejected through end.
bool toU64(const std::string& s, uint64_t& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtoull(s.c_str(), &end, 10);
    return end && *end == 0 && s[0] != '-';
}

// Returns -1 when the file cannot be opened, 0 when every line was taken, or the number of the
// first line that was not, stopping there with the lines before it already applied. A known key
// with an unusable value falls to the final else and counts as a bad line.
int32_t Device::loadConfig(const char* path) {
    std::ifstream in(path ? path : "");
    if (!in) return -1;
    std::string line;
    int32_t no = 0;
    while (std::getline(in, line)) {
        ++no;
        line = trim(line);
        // Blank lines and lines starting with #, ; or [ are skipped, so section headers are
        // allowed but have no effect.
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return no;
        const std::string key = trim(line.substr(0, eq));
        const std::string val = trim(line.substr(eq + 1));
        uint64_t n = 0;
        if (key == "serial") {
            serial = val;
        } else if (key == "ip") {
            ip = val;
        } else if (key == "port" && toU64(val, n) && n <= 65535) {
            port = uint16_t(n);
        } else if (key == "start_state" && stateFromWord(val) >= 0) {
            startState = stateFromWord(val);
        } else if (key == "sale_limit" && toU64(val, n)) {
            saleLimit = n;
        } else if (key == "eru_no" && toU64(val, n)) {
            eruNo = uint32_t(n);
        } else if (key == "z_no" && toU64(val, n)) {
            lastZNo = uint32_t(n);
        } else if (key == "receipt_no" && toU64(val, n)) {
            receiptCounter = uint32_t(n);
        } else if (key == "card") {
            if (val == "approve")
                cardMode = 0;
            else if (val == "decline")
                cardMode = 1;
            else if (val == "never")
                cardMode = 2;
            else
                return no;
        } else if (key == "card_delay_ms" && toU64(val, n)) {
            cardDelayMs = uint32_t(n);
        } else if (key == "receipt_number_delay_ms" && toU64(val, n)) {
            receiptNoDelayMs = uint32_t(n);
        } else if (key == "paper") {
            if (val != "ok" && val != "out") return no;
            paperOut = val == "out";
        } else if (key == "link_failures" && toU64(val, n)) {
            // link_failures = n makes the next n initialize calls fail with a connection error, as
            // if the register could not be reached.
            faults.push_back({"inposext_initialize", InposConnectionError, 0, uint32_t(n)});
        } else if (key.rfind("department.", 0) == 0) {
            uint64_t d = 0;
            // The last comma separates the rate, so a department name may itself contain commas,
            // as in department.3 = A, B, 1800.
            const size_t comma = val.rfind(',');
            uint64_t rate = 0;
            if (!toU64(key.substr(11), d) || d < 1 || d > 8 || comma == std::string::npos ||
                !toU64(trim(val.substr(comma + 1)), rate))
                return no;
            depts[d - 1] = {trim(val.substr(0, comma)), int32_t(rate)};
        } else if (key == "acquirers") {
            acquirers.clear();
            std::stringstream ss(val);
            std::string item;
            while (std::getline(ss, item, ',')) {
                if (!toU64(trim(item), n)) return no;
                acquirers.push_back(int32_t(n));
            }
        } else if (key.rfind("delay.", 0) == 0 && toU64(val, n)) {
            // delay.<fn> = ms delays every call of that function.
            delays.push_back({key.substr(6), uint32_t(n), UINT32_MAX});
        } else if (key.rfind("fail.", 0) == 0) {
            // fail.<fn> = code[,times]. The code may be negative, and without times the failure
            // never runs out.
            const size_t comma = val.find(',');
            const std::string codeText = trim(val.substr(0, comma));
            uint64_t times = UINT32_MAX;
            if (comma != std::string::npos && !toU64(trim(val.substr(comma + 1)), times)) return no;
            char* end = nullptr;
            const long code = std::strtol(codeText.c_str(), &end, 10);
            if (codeText.empty() || !end || *end) return no;
            faults.push_back({key.substr(5), int32_t(code), 0, uint32_t(times)});
        } else {
            return no;
        }
    }
    return 0;
}

std::string& stateFile();
bool loadState(Device& d);
void saveState(const Device& d);

// Runs when the library is loaded. The configuration is read first, so a state file restored next
// replaces the configured device values but keeps the configured faults and delays.
struct ConfigAtLoad {
    ConfigAtLoad() {
        if (const char* path = std::getenv("INPOSEXTSIM_CONFIG")) {
            const int32_t rc = dev().loadConfig(path);
            if (rc != 0)
                std::fprintf(stderr, "inposext simulator: configuration %s not read (%d)\n", path, rc);
        }
        if (const char* path = std::getenv("INPOSEXTSIM_STATE")) {
            stateFile() = path;
            loadState(dev());
        }
    }
} configAtLoad;

// ---- one entry-point call: journal, faults, delays

class Call {
public:
    // The lock is held for the object's whole life, so the checks, the device's action, the
    // journal entry and the state save form one step. The tick lets time-driven events land before
    // the call looks at the state.
    explicit Call(const char* fn) : guard_(lock()), d_(dev()), fn_(fn) {
        ++d_.counts[fn_];
        d_.tick();
    }

    Device& d() { return d_; }
    JsonObject& args() { return args_; }
    // Raw hex dumps are taken before gate() runs, so the journal shows what the caller passed even
    // when the call is then refused.
    void rawIn(const char* key, const void* p, size_t n) {
        if (p) raw_.str(key, hex(p, n));
    }
    void rawOut(const char* key, const void* p, size_t n) {
        if (p) rawOut_.str(key, hex(p, n));
    }

    // Time, injected codes and the link, in that order; 0 lets the call go on.
    int32_t gate(std::optional<uint32_t> timeout, bool needsInit = true) {
        // Order of checks: kill before the call, paper-out rules, an outage already running,
        // link-drop rules, lost-answer rules, delays, then fault codes, the link switch and
        // initialisation. An earlier check that answers stops the later ones.
        timeout_ = timeout;
        if (takeKill(false)) killNow();
        for (auto& r : d_.paperOuts) {
            if (r.fn != fn_ || r.ms == 0) continue;
            if (r.skip > 0) {
                --r.skip;
                continue;
            }
            d_.paperOut = true;
            d_.paperBackAtMs = d_.nowMs() + r.ms;
            r.ms = 0; // used up
        }
        // The call still fails when it waited until the link came back; only the next call can
        // succeed.
        if (d_.linkBackAtMs) {
            // nobody answers while the link is down: the call waits for its
            // timeout (or a second) or until the link is back, whichever comes first
            const uint64_t now = d_.nowMs();
            if (now < *d_.linkBackAtMs)
                d_.spend(uint32_t(std::min<uint64_t>(timeout.value_or(1000), *d_.linkBackAtMs - now)));
            return InposConnectionError;
        }
        for (auto& r : d_.linkDowns) {
            if (r.fn != fn_ || r.ms == 0) continue;
            if (r.skip > 0) {
                --r.skip;
                continue;
            }
            const uint32_t ms = r.ms;
            r.ms = 0; // used up
            // The call goes on and the device acts; done() then hides the answer and starts the
            // outage, so the caller sees a failure for something that happened.
            if (r.performed) {
                lostCode_ = InposConnectionError;
                linkDownAfter_ = ms;
                break;
            }
            d_.linkBackAtMs = d_.nowMs() + ms;
            return InposConnectionError;
        }
        for (auto& r : d_.lost) {
            if (r.fn != fn_ || r.times == 0) continue;
            if (r.skip > 0) {
                --r.skip;
            } else if (!lostCode_) {
                if (r.times != UINT32_MAX) --r.times;
                lostCode_ = r.code;
            }
        }
        // Only the first delay rule for this function applies. Example: a 5000 ms delay against a
        // 3000 ms timeout spends 3000 ms and answers a timeout without the device acting; calls
        // without a timeout always wait the full delay.
        for (auto it = d_.delays.begin(); it != d_.delays.end(); ++it) {
            if (it->fn != fn_ || it->times == 0) continue;
            if (it->times != UINT32_MAX) --it->times;
            if (timeout && it->ms > *timeout) {
                d_.spend(*timeout);
                return InposOperationTimeoutError;
            }
            d_.spend(it->ms);
            break;
        }
        // every rule counts this call; the first one due answers it
        std::optional<int32_t> injected;
        for (auto& f : d_.faults) {
            if (f.fn != fn_ || f.times == 0) continue;
            if (f.skip > 0) {
                --f.skip;
            } else if (!injected) {
                if (f.times != UINT32_MAX) --f.times;
                injected = f.code;
            }
        }
        if (injected) return *injected;
        // The link switch and initialisation are checked after injected codes, so a scheduled
        // fault wins over a link that is down.
        if (!d_.linkUp) return InposConnectionError;
        if (needsInit && !d_.initialized) return InposNotInitializedError;
        return InposNoError;
    }

    // The answer: what the device did, unless the answer is lost on its way
    // back (the caller then gets the lost code and its out values are not valid).
    int32_t done(int32_t rc) {
        // Kept so the journal can record what the device really did when the caller is told
        // otherwise.
        const int32_t performed = rc;
        if (lostCode_) {
            // A lost answer reported as a timeout costs the caller its full timeout, as a real
            // unanswered request would.
            if (*lostCode_ == InposOperationTimeoutError && timeout_) d_.spend(*timeout_);
            if (linkDownAfter_) d_.linkBackAtMs = d_.nowMs() + *linkDownAfter_;
            rc = *lostCode_;
        }
        record(std::to_string(rc), lostCode_ ? std::optional<int32_t>(performed) : std::nullopt);
        finishCall();
        return rc;
    }
    void doneVoid() {
        record("null", std::nullopt);
        finishCall();
    }

private:
    // One journal line per call: sequence number, function, device time, arguments, raw dumps,
    // result, and the device's own result when the answer was lost.
    void record(const std::string& rc, std::optional<int32_t> performed) {
        JsonObject o;
        o.unum("seq", ++d_.seq).str("fn", fn_).unum("t", d_.nowMs()).raw("args", args_.text());
        if (!raw_.empty()) o.raw("raw", raw_.text());
        if (!rawOut_.empty()) o.raw("rawOut", rawOut_.text());
        o.raw("rc", rc);
        if (performed) o.num("performed", *performed); // the device's own answer, lost on the way
        d_.journal.push_back(o.text());
    }
    void finishCall();
    // Before-call and after-call kill rules are kept apart by the after flag, so the same function
    // can carry both.
    bool takeKill(bool after) {
        for (auto& k : d_.kills) {
            if (k.fn != fn_ || k.after != after || k.fn.empty()) continue;
            if (k.skip > 0) {
                --k.skip;
                continue;
            }
            return true;
        }
        return false;
    }
    // SIGKILL cannot be caught, so no destructors or buffer flushes run; pause() only keeps the
    // call from returning before the signal lands.
    [[noreturn]] static void killNow() {
        ::kill(::getpid(), SIGKILL);
        for (;;)
            ::pause();
    }
    std::optional<uint32_t> timeout_;
    std::optional<int32_t> lostCode_;
    std::optional<uint32_t> linkDownAfter_;

    // Members are built in declaration order, so the lock is taken before the constructor body
    // touches the device; being destroyed after the members below it, it is released only after
    // the journal objects are gone.
    std::lock_guard<std::recursive_mutex> guard_;
    Device& d_;
    std::string fn_;
    JsonObject args_, raw_, rawOut_;
};

// ---- the device's memory on disk
//
// With a state file the device outlives the program that drives it, as a real
// device outlives a power cut of the shop PC: after every entry-point call its
// state (counters, documents, the open sale, the paper journal, its clock) is
// written to the file, and a library loaded later with the same file goes on
// from there (the link has to be initialised again).

std::string& stateFile() {
    // Empty means no persistence: saveState() does nothing and the device lives only in memory.
    static std::string path;
    return path;
}

// Writes space-separated tokens. Strings are hex-encoded, so they hold no spaces, and an empty
// string is written as "-"; a string that is itself "-" becomes 2d and cannot be mistaken for it.
class StateWriter {
public:
    void u(uint64_t v) { o_ << v << ' '; }
    void i(int64_t v) { o_ << v << ' '; }
    void s(const std::string& v) { o_ << (v.empty() ? std::string("-") : hex(v.data(), v.size())) << ' '; }
    void bytes(const void* p, size_t n) { s(std::string(static_cast<const char*>(p), n)); }
    std::string text() const { return o_.str(); }

private:
    std::ostringstream o_;
};

// Reads tokens in the writer's order; any failed read clears ok_ and later reads return zeros or
// empty strings, so a short file is caught by one ok() check at the end.
class StateReader {
public:
    explicit StateReader(const std::string& text) : in_(text) {}
    uint64_t u() {
        uint64_t v = 0;
        if (!(in_ >> v)) ok_ = false;
        return v;
    }
    int64_t i() {
        int64_t v = 0;
        if (!(in_ >> v)) ok_ = false;
        return v;
    }
    std::string s() {
        std::string t;
        if (!(in_ >> t)) ok_ = false;
        if (t == "-") return {};
        std::string out;
        // Decodes two hex digits per byte; an odd last digit is dropped.
        for (size_t k = 0; k + 1 < t.size(); k += 2)
            out += char(std::stoi(t.substr(k, 2), nullptr, 16));
        return out;
    }
    // The field is zero-filled first, so a shorter saved value leaves the rest of the struct zero
    // and a longer one is cut to the field's size.
    void bytes(void* p, size_t n) {
        const std::string v = s();
        std::memset(p, 0, n);
        std::memcpy(p, v.data(), std::min(n, v.size()));
    }
    bool ok() const { return ok_; }

private:
    std::istringstream in_;
    bool ok_ = true;
};

// First token of every state file; loadState() rejects any file that does not start with it.
constexpr const char* kStateMagic = "kvsim-state-1";

// Field order must match loadState() exactly, since the format has no keys. Injected rules, the
// callback and the journals are not written; they belong to the running program.
void saveState(const Device& d) {
    const std::string& path = stateFile();
    if (path.empty()) return;
    StateWriter w;
    w.s(kStateMagic);
    w.s(d.serial);
    w.s(d.ip);
    w.u(d.port);
    w.i(d.startState);
    w.u(d.saleLimit);
    w.u(d.eruNo);
    for (const auto& dep : d.depts) {
        w.s(dep.name);
        w.i(dep.vat);
    }
    w.i(d.cardMode);
    w.u(d.cardDelayMs);
    w.u(d.receiptNoDelayMs);
    w.u(d.everInitialized);
    w.i(d.state);
    w.u(d.lastZNo);
    w.u(d.receiptCounter);
    w.i(d.lastZTime);
    w.i(d.current);
    w.s(d.cashierName);
    w.u(d.paperOut);
    w.u(d.cardPending);
    w.u(d.cardAmount);
    w.u(d.cardDueMs);
    w.u(d.keysBlocked);
    // Saved so the device's clock goes on from this point after a restart instead of starting
    // again at 0.
    w.u(d.nowMs());
    w.i(d.clockBase);
    w.u(d.receipts.size());
    for (const auto& r : d.receipts) {
        w.u(r.receiptNo);
        w.u(r.zNo);
        w.u(r.eruNo);
        w.u(r.time);
        w.u(r.startedMs);
        w.u(r.invoice);
        w.i(r.saleType);
        w.s(r.cashier);
        w.u(r.lines.size());
        for (const auto& l : r.lines) {
            w.bytes(&l.item, sizeof l.item);
            w.u(l.gross);
            w.u(l.discount);
            w.u(l.net);
        }
        w.u(r.cash);
        w.u(r.card);
        w.u(r.change);
        w.u(r.cardCount);
        w.i(r.phase);
        w.bytes(&r.invoiceData, sizeof r.invoiceData);
    }
    w.u(d.paper.size());
    for (const auto& p : d.paper)
        w.s(p);
    // The state goes to a temporary file that then replaces the old one by renaming, so a process
    // killed while writing leaves the previous state whole.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << w.text();
        if (!out) return;
    }
    std::rename(tmp.c_str(), path.c_str());
}

// True when the file held a device state (now restored into d).
bool loadState(Device& d) {
    // Parses into a fresh Device and assigns it only when the whole file read cleanly, so a bad
    // file leaves d as it was. initialized stays false while everInitialized is restored, so the
    // next initialize does not move the device to startState again.
    const std::string& path = stateFile();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buf;
    buf << in.rdbuf();
    StateReader r(buf.str());
    if (r.s() != kStateMagic) return false;
    Device x;
    x.serial = r.s();
    x.ip = r.s();
    x.port = uint16_t(r.u());
    x.startState = int32_t(r.i());
    x.saleLimit = r.u();
    x.eruNo = uint32_t(r.u());
    for (auto& dep : x.depts) {
        dep.name = r.s();
        dep.vat = int32_t(r.i());
    }
    x.cardMode = int32_t(r.i());
    x.cardDelayMs = uint32_t(r.u());
    x.receiptNoDelayMs = uint32_t(r.u());
    x.everInitialized = r.u() != 0;
    x.state = int32_t(r.i());
    x.lastZNo = uint32_t(r.u());
    x.receiptCounter = uint32_t(r.u());
    x.lastZTime = r.i();
    x.current = int(r.i());
    x.cashierName = r.s();
    x.paperOut = r.u() != 0;
    x.cardPending = r.u() != 0;
    x.cardAmount = r.u();
    x.cardDueMs = r.u();
    x.keysBlocked = r.u() != 0;
    const uint64_t savedMs = r.u();
    x.clockBase = r.i();
    const uint64_t nReceipts = r.u();
    // Loops also stop on a failed read, so a damaged count cannot drive a long loop over an empty
    // stream.
    for (uint64_t k = 0; k < nReceipts && r.ok(); ++k) {
        Receipt rc;
        rc.receiptNo = uint32_t(r.u());
        rc.zNo = uint32_t(r.u());
        rc.eruNo = uint32_t(r.u());
        rc.time = uint32_t(r.u());
        rc.startedMs = r.u();
        rc.invoice = r.u() != 0;
        rc.saleType = int32_t(r.i());
        rc.cashier = r.s();
        const uint64_t nLines = r.u();
        for (uint64_t j = 0; j < nLines && r.ok(); ++j) {
            Line l;
            r.bytes(&l.item, sizeof l.item);
            l.gross = r.u();
            l.discount = r.u();
            l.net = r.u();
            rc.lines.push_back(l);
        }
        rc.cash = r.u();
        rc.card = r.u();
        rc.change = r.u();
        rc.cardCount = uint32_t(r.u());
        rc.phase = SalePhase(r.i());
        r.bytes(&rc.invoiceData, sizeof rc.invoiceData);
        x.receipts.push_back(rc);
    }
    const uint64_t nPaper = r.u();
    for (uint64_t k = 0; k < nPaper && r.ok(); ++k)
        x.paper.push_back(r.s());
    if (!r.ok()) return false;
    // What was configured for this run stays: the faults, slow answers, forced
    // states, lost answers, link drops and kills (of the configuration file
    // or set before the state file was named), the link and the acquirers.
    x.faults = std::move(d.faults);
    x.delays = std::move(d.delays);
    x.forcedStates = std::move(d.forcedStates);
    x.forcedState = d.forcedState;
    x.forcedQueries = d.forcedQueries;
    x.lost = std::move(d.lost);
    x.linkDowns = std::move(d.linkDowns);
    x.kills = std::move(d.kills);
    x.paperOuts = std::move(d.paperOuts);
    x.linkUp = d.linkUp;
    x.acquirers = std::move(d.acquirers);
    x.callback = d.callback;
    // the harness's time mode and hook stay; the device's clock goes on from the saved time
    x.virtualTime = d.virtualTime;
    x.sleepHook = d.sleepHook;
    x.sleepContext = d.sleepContext;
    // Both clock forms are set to the saved time, so nowMs() continues from it whichever time mode
    // is in force.
    x.virtualMs = savedMs;
    x.realStart = std::chrono::steady_clock::now() - std::chrono::milliseconds(savedMs);
    d = std::move(x);
    return true;
}

// Saves before checking after-kill rules, so a process killed after a call leaves a state file
// that already holds that call's effect.
void Call::finishCall() {
    saveState(d_);
    if (takeKill(true)) killNow();
}

// Validates one sale item and derives its amounts. Example: UnitPrice 1250 and Multiplier 1500
// give (1250 × 1500 + 500) / 1000 = 1875 gross; a DiscountRate of 1000 gives (1875 × 1000 + 5000)
// / 10000 = 188 off, so 1687 net.
int32_t checkItem(const TInposEcrSaleItem& it, Line& line) {
    if (it.Section < 1 || it.Section > 8) return InposInvalidArgumentError;
    // Any unit value above Portion is refused.
    if (uint8_t(it.Unit) > uint8_t(TInposUnit::Portion)) return InposInvalidArgumentError;
    if (it.UnitPrice == 0 || it.Multiplier == 0) return InposInvalidArgumentError;
    // The rate is in hundredths of a percent, so 10000 is a 100% discount.
    if (it.DiscountRate < 0 || it.DiscountRate > 10000) return InposInvalidArgumentError;
    line.item = it;
    // unit price in hundredths × quantity in thousandths, rounded half up to hundredths
    const u128 gross = (u128(it.UnitPrice) * it.Multiplier + 500) / 1000;
    // A gross at most half the 64-bit range is accepted, anything larger is refused.
    if (gross > UINT64_MAX / 2) return InposInvalidArgumentError;
    line.gross = uint64_t(gross);
    // A fixed discount amount takes precedence over the rate when both are given, and it may not
    // exceed the gross.
    if (it.DiscountAmount != 0) {
        if (it.DiscountAmount > line.gross) return InposInvalidArgumentError;
        line.discount = it.DiscountAmount;
    } else if (it.DiscountRate != 0) {
        line.discount = uint64_t((u128(line.gross) * uint32_t(it.DiscountRate) + 5000) / 10000);
    }
    line.net = line.gross - line.discount;
    return InposNoError;
}

// JSON array of stored entries, one per line, used for both the call journal and the paper roll.
std::string entriesJson(const std::vector<std::string>& entries) {
    std::string out = "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out += ",\n";
        out += entries[i];
    }
    out += "]";
    return out;
}

} // namespace

// ======================================================================
// The device maker's entry points

SIM_EXPORT const char* inposext_version() {
    // Journalled, but gate() is never called, so no fault, delay or kill rule affects it.
    Call c("inposext_version");
    c.doneVoid();
    return "inposext simulator 1.0 (Kavrun)";
}

// Passes needsInit = false to the gate, since this is the call that sets initialisation. Null
// pointers are checked only after the gate, so injected faults still apply to a call with null
// arguments.
SIM_EXPORT int32_t inposext_initialize(uint32_t ApplicationNo, const char* EcrSerialNo, const char* Address,
                                       uint16_t Port, uint32_t Timeout) {
    Call c("inposext_initialize");
    c.args()
        .unum("ApplicationNo", ApplicationNo)
        .str("EcrSerialNo", cText(EcrSerialNo, 256))
        .str("Address", cText(Address, 256))
        .unum("Port", Port)
        .unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout, false)) return c.done(rc);
    Device& d = c.d();
    if (!EcrSerialNo || !Address) return c.done(InposNullArgumentError);
    const std::string serial = EcrSerialNo, ip = Address;
    if (serial.size() != size_t(kInposSerialLength) || !validIp(ip) || Port == 0)
        return c.done(InposInvalidArgumentError);
    // A wrong address or port costs the caller its whole Timeout before the connection error, like
    // a real connect attempt to a host that does not answer.
    if (ip != d.ip || Port != d.port) {
        d.spend(Timeout); // nobody answers at that address
        return c.done(InposConnectionError);
    }
    if (serial != d.serial) return c.done(InposGmp3PairingError);
    d.initialized = true;
    if (!d.everInitialized) {
        d.everInitialized = true;
        d.setState(d.startState);
    }
    return c.done(InposNoError);
}

// Reports the configured limit that add_sale_item checks normal receipts against.
SIM_EXPORT int32_t inposext_sale_limit(uint32_t Timeout, uint64_t* Limit) {
    Call c("inposext_sale_limit");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!Limit) return c.done(InposNullArgumentError);
    *Limit = c.d().saleLimit;
    c.args().unum("Limit", *Limit);
    return c.done(InposNoError);
}

SIM_EXPORT int32_t inposext_last_z_datetime(uint32_t Timeout, int32_t* SecondsSinceEpoch) {
    Call c("inposext_last_z_datetime");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!SecondsSinceEpoch) return c.done(InposNullArgumentError);
    Device& d = c.d();
    // a device that never took a Z report answers the start of its current day
    *SecondsSinceEpoch = int32_t(d.lastZTime ? d.lastZTime : d.unixNow() - d.unixNow() % 86400);
    c.args().num("SecondsSinceEpoch", *SecondsSinceEpoch);
    return c.done(InposNoError);
}

// The device clock, not the host's: it follows clockBase and virtual time and is cut to 32 bits.
SIM_EXPORT int32_t inposext_ecr_datetime(uint32_t Timeout, int32_t* SecondsSinceEpoch) {
    Call c("inposext_ecr_datetime");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!SecondsSinceEpoch) return c.done(InposNullArgumentError);
    *SecondsSinceEpoch = int32_t(c.d().unixNow());
    c.args().num("SecondsSinceEpoch", *SecondsSinceEpoch);
    return c.done(InposNoError);
}

// Takes no timeout, so a configured delay is always waited in full. The buffer is zeroed first and
// at most its size minus one bytes are copied, so the result is always terminated.
SIM_EXPORT int32_t inposext_active_device(char* Serial) {
    Call c("inposext_active_device");
    if (int32_t rc = c.gate(std::nullopt)) return c.done(rc);
    if (!Serial) return c.done(InposNullArgumentError);
    std::memset(Serial, 0, kInposSerialBufferSize);
    std::memcpy(Serial, c.d().serial.data(),
                std::min<size_t>(c.d().serial.size(), kInposSerialBufferSize - 1));
    c.rawOut("Serial", Serial, kInposSerialBufferSize);
    return c.done(InposNoError);
}

// Same handling as the serial: the buffer is zeroed and the copy keeps room for the terminator.
SIM_EXPORT int32_t inposext_active_device_ip(char* IP) {
    Call c("inposext_active_device_ip");
    if (int32_t rc = c.gate(std::nullopt)) return c.done(rc);
    if (!IP) return c.done(InposNullArgumentError);
    std::memset(IP, 0, kInposIpBufferSize);
    std::memcpy(IP, c.d().ip.data(), std::min<size_t>(c.d().ip.size(), kInposIpBufferSize - 1));
    c.rawOut("IP", IP, kInposIpBufferSize);
    return c.done(InposNoError);
}

// Not gated, so it works before initialisation and while the link is down; the journal records
// only whether a callback was given.
SIM_EXPORT void inposext_set_ecr_state_callback(TInposCallback CallBackFunction) {
    Call c("inposext_set_ecr_state_callback");
    c.args().boolean("CallBackFunction", CallBackFunction != nullptr);
    c.d().callback = CallBackFunction;
    c.doneVoid();
}

// Not gated. Drops only the initialised flag; the device's state and open sale stay, and every
// gated call answers not-initialised until the next initialize.
SIM_EXPORT void inposext_close() {
    Call c("inposext_close");
    c.d().initialized = false;
    c.doneVoid();
}

// Moves from login to the main menu; already being in the main menu counts as success and any
// other state is refused.
SIM_EXPORT int32_t inposext_login(uint32_t Timeout) {
    Call c("inposext_login");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    Device& d = c.d();
    if (d.state == S_Login)
        d.setState(S_Main);
    else if (d.state != S_Main)
        return c.done(InposInvalidEcrStateError);
    return c.done(InposNoError);
}

// The reverse of login: main menu to login, with login itself accepted as is.
SIM_EXPORT int32_t inposext_logout(uint32_t Timeout) {
    Call c("inposext_logout");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    Device& d = c.d();
    if (d.state == S_Main)
        d.setState(S_Login);
    else if (d.state != S_Login)
        return c.done(InposInvalidEcrStateError);
    return c.done(InposNoError);
}

// Answers a department's definition in the caller's struct: the struct is cleared, Section is put
// back, Multiplier carries the department's VAT rate and Name is filled from the department name.
SIM_EXPORT int32_t inposext_section_data(uint32_t Timeout, TInposEcrSaleItem* InposEcrSaleItem) {
    Call c("inposext_section_data");
    c.args().unum("Timeout", Timeout);
    if (InposEcrSaleItem) {
        c.args().num("Section", InposEcrSaleItem->Section);
        c.rawIn("InposEcrSaleItem", InposEcrSaleItem, sizeof *InposEcrSaleItem);
    }
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!InposEcrSaleItem) return c.done(InposNullArgumentError);
    const uint8_t s = InposEcrSaleItem->Section;
    if (s < 1 || s > 8) return c.done(InposInvalidArgumentError);
    const Department& dep = c.d().depts[s - 1];
    std::memset(InposEcrSaleItem, 0, sizeof *InposEcrSaleItem);
    InposEcrSaleItem->Section = s;
    InposEcrSaleItem->Multiplier = uint32_t(dep.vat);
    std::memcpy(InposEcrSaleItem->Name, dep.name.data(),
                std::min(dep.name.size(), sizeof(InposEcrSaleItem->Name)));
    c.rawOut("InposEcrSaleItem", InposEcrSaleItem, sizeof *InposEcrSaleItem);
    return c.done(InposNoError);
}

// Prints the running totals of the open Z period without changing any counter; only allowed in the
// main menu.
SIM_EXPORT int32_t inposext_x_report() {
    Call c("inposext_x_report");
    if (int32_t rc = c.gate(std::nullopt)) return c.done(rc);
    Device& d = c.d();
    if (d.state != S_Main) return c.done(InposInvalidEcrStateError);
    if (d.paperOut) return c.done(InposNoPrinterPaperError);
    d.paper.push_back(d.reportJson("x_report", d.lastZNo + 1));
    return c.done(InposNoError);
}

// Closes the Z period: prints its totals, then advances lastZNo so the next receipt falls in the
// new period, restarts receipt numbering and records the time for last_z_datetime.
SIM_EXPORT int32_t inposext_z_report() {
    Call c("inposext_z_report");
    if (int32_t rc = c.gate(std::nullopt)) return c.done(rc);
    Device& d = c.d();
    if (d.state != S_Main && d.state != S_ZRequired) return c.done(InposInvalidEcrStateError);
    if (d.paperOut) return c.done(InposNoPrinterPaperError);
    d.paper.push_back(d.reportJson("z_report", d.lastZNo + 1));
    ++d.lastZNo;
    d.receiptCounter = 0;
    d.lastZTime = d.unixNow();
    d.setState(S_Main);
    return c.done(InposNoError);
}

// The answer goes through queryState(), so forced-state rules and global forcing can override it.
SIM_EXPORT int32_t inposext_ecr_state(uint32_t Timeout, int32_t* EcrState) {
    Call c("inposext_ecr_state");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!EcrState) return c.done(InposNullArgumentError);
    *EcrState = c.d().queryState("inposext_ecr_state");
    c.args().num("EcrState", *EcrState);
    return c.done(InposNoError);
}

// All three outputs are required. Totals and receipt identifiers stay zero when no sale is open.
SIM_EXPORT int32_t inposext_sale_state(uint32_t Timeout, int32_t* State, TInposEcrSaleTotals* Totals,
                                       TInposSaleReceipt* Receipt) {
    Call c("inposext_sale_state");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!State || !Totals || !Receipt) return c.done(InposNullArgumentError);
    Device& d = c.d();
    *State = d.queryState("inposext_sale_state");
    std::memset(Totals, 0, sizeof *Totals);
    std::memset(Receipt, 0, sizeof *Receipt);
    if (const auto* r = d.open()) {
        d.totalsOf(*r, *Totals);
        // The receipt's numbers appear only after receiptNoDelayMs from its start. Example:
        // started at 10,000 ms with a 2,000 ms delay, the numbers read as zero until 12,000 ms.
        if (d.nowMs() >= r->startedMs + d.receiptNoDelayMs) {
            *Receipt = {r->receiptNo, r->zNo, r->eruNo, r->time};
        }
    }
    c.args().num("State", *State);
    c.rawOut("Totals", Totals, sizeof *Totals);
    c.rawOut("Receipt", Receipt, sizeof *Receipt);
    return c.done(InposNoError);
}

// Voids any open receipt, even one with payments or a pending card, and prints the void document
// through finish().
SIM_EXPORT int32_t inposext_cancel_sale(uint32_t Timeout) {
    Call c("inposext_cancel_sale");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    Device& d = c.d();
    Receipt* r = d.open();
    if (!r) return c.done(InposInvalidSaleStateError);
    d.finish(*r, PhaseVoided, "void");
    return c.done(InposNoError);
}

// Pays whatever is still due in one go: cash settles at once, card starts the terminal and is
// settled later by tick(). With nothing left to pay it only tries to close the receipt.
SIM_EXPORT int32_t inposext_end_sale(int32_t PaymentType) {
    Call c("inposext_end_sale");
    c.args().num("PaymentType", PaymentType);
    if (int32_t rc = c.gate(std::nullopt)) return c.done(rc);
    Device& d = c.d();
    Receipt* r = d.open();
    // Invoices are refused here: they must be closed with inposext_end_sale_with_invoice.
    if (!r || r->invoice) return c.done(InposInvalidEcrStateError);
    if (d.cardPending) return c.done(InposInvalidSaleStateError);
    if (r->lines.empty()) return c.done(InposInvalidSaleStateError);
    if (PaymentType != kInposPaymentCard && PaymentType != kInposPaymentCash)
        return c.done(InposInvalidArgumentError);
    const uint64_t rest = r->toPay();
    if (rest > 0 && PaymentType == kInposPaymentCash) {
        r->cash += rest;
    } else if (rest > 0) {
        d.cardPending = true;
        d.cardAmount = rest;
        d.cardDueMs = d.nowMs() + d.cardDelayMs;
        r->phase = PhasePaying;
        d.setState(S_CardActive);
    }
    // With the paper out, a paid receipt stays open and prints on the tick after paper is back,
    // while this call still reports success.
    d.tryFinishReceipt();
    return c.done(InposNoError);
}

// A sale can start only from the main menu and with paper in; the new receipt gets the next number
// in the open Z period.
SIM_EXPORT int32_t inposext_start_sale(uint32_t Timeout) {
    Call c("inposext_start_sale");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    Device& d = c.d();
    if (d.state != S_Main) return c.done(InposInvalidEcrStateError);
    if (d.paperOut) return c.done(InposNoPrinterPaperError);
    d.startReceipt(false);
    return c.done(InposNoError);
}

// Items are added only while nothing has been paid and no card payment is pending; the totals
// returned include the new line.
SIM_EXPORT int32_t inposext_add_sale_item(uint32_t Timeout, const TInposEcrSaleItem* Item,
                                          TInposEcrSaleTotals* Totals) {
    Call c("inposext_add_sale_item");
    c.args().unum("Timeout", Timeout);
    if (Item) {
        c.args()
            .unum("UnitPrice", Item->UnitPrice)
            .unum("Multiplier", Item->Multiplier)
            .num("DiscountRate", Item->DiscountRate)
            .unum("DiscountAmount", Item->DiscountAmount)
            .str("Name", cText(Item->Name, sizeof Item->Name))
            .num("Section", Item->Section)
            .num("Unit", int(Item->Unit));
        c.rawIn("Item", Item, sizeof *Item);
    }
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!Item || !Totals) return c.done(InposNullArgumentError);
    Device& d = c.d();
    Receipt* r = d.open();
    if (!r) return c.done(InposInvalidEcrStateError);
    if (r->paid() > 0 || d.cardPending) return c.done(InposInvalidSaleStateError);
    Line line;
    if (int32_t rc = checkItem(*Item, line)) return c.done(rc);
    // Example with the default limit 990000: a receipt at 985000 adding a 6000 line would reach
    // 991000 and is refused, leaving the receipt unchanged.
    if (!r->invoice && r->total() + line.net > d.saleLimit) return c.done(InposInvalidOperationError);
    r->lines.push_back(line);
    std::memset(Totals, 0, sizeof *Totals);
    d.totalsOf(*r, *Totals);
    c.rawOut("Totals", Totals, sizeof *Totals);
    return c.done(InposNoError);
}

// Adds one payment. Cash counts at once and may exceed the total, the surplus becoming change;
// card is limited to what is still due and is settled later by tick().
SIM_EXPORT int32_t inposext_add_payment(int32_t PaymentType, uint64_t Amount) {
    Call c("inposext_add_payment");
    c.args().num("PaymentType", PaymentType).unum("Amount", Amount);
    if (int32_t rc = c.gate(std::nullopt)) return c.done(rc);
    Device& d = c.d();
    Receipt* r = d.open();
    if (!r) return c.done(InposInvalidEcrStateError);
    if (d.cardPending || r->lines.empty()) return c.done(InposInvalidSaleStateError);
    if (PaymentType != kInposPaymentCard && PaymentType != kInposPaymentCash)
        return c.done(InposInvalidArgumentError);
    if (Amount == 0) return c.done(InposInvalidArgumentError);
    // A payment after a declined card brings the register back to its sale or invoice state before
    // the new payment is taken.
    if (d.state == S_CardCanceled) d.setState(r->invoice ? S_Invoice : S_Sale);
    if (PaymentType == kInposPaymentCash) {
        r->cash += Amount; // more than due is given back as change
    } else {
        if (Amount > r->toPay()) return c.done(InposInvalidArgumentError);
        d.cardPending = true;
        d.cardAmount = Amount;
        d.cardDueMs = d.nowMs() + d.cardDelayMs;
        r->phase = PhasePaying;
        d.setState(S_CardActive);
    }
    d.tryFinishReceipt();
    return c.done(InposNoError);
}

// Changes the type of the open receipt; allowed only before any payment, with values from 0 up to
// ReturnedItemsSlipType.
SIM_EXPORT int32_t inposext_set_sale_type(uint32_t Timeout, int32_t ToType) {
    Call c("inposext_set_sale_type");
    c.args().unum("Timeout", Timeout).num("ToType", ToType);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    Device& d = c.d();
    Receipt* r = d.open();
    if (!r) return c.done(InposInvalidEcrStateError);
    if (ToType < 0 || ToType > int32_t(TInposSaleType::ReturnedItemsSlipType))
        return c.done(InposInvalidArgumentError);
    if (r->paid() > 0) return c.done(InposInvalidSaleStateError);
    r->saleType = ToType;
    return c.done(InposNoError);
}

namespace {
// Looks a document up by receipt number and Z number among all stored documents, open, finished or
// voided; the first match is returned.
int32_t findReceipt(Device& d, const TInposSaleReceipt* q, const Receipt*& out) {
    if (!q) return InposNullArgumentError;
    for (const auto& r : d.receipts) {
        if (r.receiptNo == q->ReceiptNo && r.zNo == q->ZNo) {
            out = &r;
            return InposNoError;
        }
    }
    return InposInvalidArgumentError;
}
} // namespace

// Same figures as inposext_receipt_data, plus the card payment sum and count taken straight from
// the receipt.
SIM_EXPORT int32_t inposext_receipt_data_ext(uint32_t Timeout, const TInposSaleReceipt* SaleReceipt,
                                             TInposEcrSaleTotalsExt* TotalsExt) {
    Call c("inposext_receipt_data_ext");
    c.args().unum("Timeout", Timeout);
    c.rawIn("SaleReceipt", SaleReceipt, sizeof(TInposSaleReceipt));
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!TotalsExt) return c.done(InposNullArgumentError);
    const Receipt* r = nullptr;
    if (int32_t rc = findReceipt(c.d(), SaleReceipt, r)) return c.done(rc);
    std::memset(TotalsExt, 0, sizeof *TotalsExt);
    TInposEcrSaleTotals t{};
    c.d().totalsOf(*r, t);
    TotalsExt->ItemCount = t.ItemCount;
    TotalsExt->TotalAmount = t.TotalAmount;
    TotalsExt->TotalVat = t.TotalVat;
    TotalsExt->AmountToPay = t.AmountToPay;
    TotalsExt->CashPaymentAmount = t.CashPaymentAmount;
    TotalsExt->CreditCardPayment.TotalAmount = r->card;
    TotalsExt->CreditCardPayment.TotalCount = r->cardCount;
    c.rawOut("TotalsExt", TotalsExt, 328); // the part the component reads
    return c.done(InposNoError);
}

// Works for any stored document; a voided one reports its whole total as still to pay and no
// payments.
SIM_EXPORT int32_t inposext_receipt_data(uint32_t Timeout, const TInposSaleReceipt* SaleReceipt,
                                         TInposEcrSaleTotals* Totals) {
    Call c("inposext_receipt_data");
    c.args().unum("Timeout", Timeout);
    c.rawIn("SaleReceipt", SaleReceipt, sizeof(TInposSaleReceipt));
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!Totals) return c.done(InposNullArgumentError);
    const Receipt* r = nullptr;
    if (int32_t rc = findReceipt(c.d(), SaleReceipt, r)) return c.done(rc);
    std::memset(Totals, 0, sizeof *Totals);
    c.d().totalsOf(*r, *Totals);
    c.rawOut("Totals", Totals, sizeof *Totals);
    return c.done(InposNoError);
}

// The text is read, at most 4096 bytes, before the null check, which is why cText tolerates a null
// pointer. The line goes onto the paper roll as its own entry, not into a receipt.
SIM_EXPORT int32_t inposext_printer_add_text(const uint8_t* Data, const TInposTextFormat* Format) {
    Call c("inposext_printer_add_text");
    const std::string text = cText(reinterpret_cast<const char*>(Data), 4096);
    c.args().str("Data", text);
    c.rawIn("Format", Format, sizeof(TInposTextFormat));
    if (int32_t rc = c.gate(std::nullopt)) return c.done(rc);
    if (!Data || !Format) return c.done(InposNullArgumentError);
    if (c.d().paperOut) return c.done(InposNoPrinterPaperError);
    JsonObject o;
    o.str("kind", "text").str("text", text).num("alignment", Format->Alignment).num("bold", Format->Bold);
    c.d().paper.push_back(o.text());
    return c.done(InposNoError);
}

// The register state can be forced through queryState(), but the sale phase is always the real
// one.
SIM_EXPORT int32_t inposext_ecr_sale_state(uint32_t Timeout, int32_t* EcrState, int32_t* SaleState) {
    Call c("inposext_ecr_sale_state");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!EcrState || !SaleState) return c.done(InposNullArgumentError);
    *EcrState = c.d().queryState("inposext_ecr_sale_state");
    *SaleState = c.d().salePhase();
    c.args().num("EcrState", *EcrState).num("SaleState", *SaleState);
    return c.done(InposNoError);
}

// Size is in and out: the caller's capacity going in, the count written coming out, or -1 with an
// error when the list does not fit.
SIM_EXPORT int32_t inposext_active_acquirers(uint32_t Timeout, int32_t* Ids, int32_t* Size) {
    Call c("inposext_active_acquirers");
    c.args().unum("Timeout", Timeout);
    if (Size) c.args().num("Size", *Size);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!Ids || !Size) return c.done(InposNullArgumentError);
    const auto& list = c.d().acquirers;
    if (*Size < int32_t(list.size())) {
        *Size = -1; // the caller's list is too short
        return c.done(InposInvalidArgumentError);
    }
    for (size_t i = 0; i < list.size(); ++i)
        Ids[i] = list[i];
    *Size = int32_t(list.size());
    return c.done(InposNoError);
}

// Checks only the gate and the paper; it prints in any register state, with or without a sale.
SIM_EXPORT int32_t inposext_print_slip(uint32_t Timeout, uint8_t PrintAfterSale) {
    Call c("inposext_print_slip");
    c.args().unum("Timeout", Timeout).num("PrintAfterSale", PrintAfterSale);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (c.d().paperOut) return c.done(InposNoPrinterPaperError);
    JsonObject o;
    o.str("kind", "slip").num("printAfterSale", PrintAfterSale);
    c.d().paper.push_back(o.text());
    return c.done(InposNoError);
}

// The name is used for receipts started later and also replaces the name on the receipt that is
// open now.
SIM_EXPORT int32_t inposext_set_cashier_name(uint32_t Timeout, const char* AName) {
    Call c("inposext_set_cashier_name");
    c.args().unum("Timeout", Timeout).str("AName", cText(AName, 4096));
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!AName) return c.done(InposNullArgumentError);
    Device& d = c.d();
    d.cashierName = AName;
    if (Receipt* r = d.open()) r->cashier = d.cashierName;
    return c.done(InposNoError);
}

// Reports the paper directly, even while reportedState() shows the register as not usable.
SIM_EXPORT int32_t inposext_check_printer_paper(uint32_t Timeout) {
    Call c("inposext_check_printer_paper");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    return c.done(c.d().paperOut ? InposNoPrinterPaperError : InposNoError);
}

// Only sets the flag that key_blocking_status reports and the state file keeps.
SIM_EXPORT int32_t inposext_block_ecr_keys() {
    Call c("inposext_block_ecr_keys");
    if (int32_t rc = c.gate(std::nullopt)) return c.done(rc);
    c.d().keysBlocked = true;
    return c.done(InposNoError);
}

SIM_EXPORT int32_t inposext_unblock_ecr_keys() {
    Call c("inposext_unblock_ecr_keys");
    if (int32_t rc = c.gate(std::nullopt)) return c.done(rc);
    c.d().keysBlocked = false;
    return c.done(InposNoError);
}

SIM_EXPORT int32_t inposext_ecr_key_blocking_status(uint32_t Timeout, int32_t* Blocked) {
    Call c("inposext_ecr_key_blocking_status");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    if (!Blocked) return c.done(InposNullArgumentError);
    *Blocked = c.d().keysBlocked ? 1 : 0;
    return c.done(InposNoError);
}

// Like inposext_start_sale, but the receipt is an invoice: it has no sale limit and never closes
// by itself when paid.
SIM_EXPORT int32_t inposext_start_sale_with_invoice(uint32_t Timeout) {
    Call c("inposext_start_sale_with_invoice");
    c.args().unum("Timeout", Timeout);
    if (int32_t rc = c.gate(Timeout)) return c.done(rc);
    Device& d = c.d();
    if (d.state != S_Main) return c.done(InposInvalidEcrStateError);
    if (d.paperOut) return c.done(InposNoPrinterPaperError);
    d.startReceipt(true);
    return c.done(InposNoError);
}

// Closes an invoice receipt. It must be fully paid with no card pending; paper is checked last, so
// a paid invoice waits for paper and the call can be repeated.
SIM_EXPORT int32_t inposext_end_sale_with_invoice(const TInposInvoiceData* InposInvoiceData) {
    Call c("inposext_end_sale_with_invoice");
    if (const TInposInvoiceData* v = InposInvoiceData) {
        c.args()
            .num("invoiceType", v->invoiceType)
            .num("noType", v->noType)
            .str("customerNo", cText(v->customerNo, sizeof v->customerNo))
            .str("invoiceNo", cText(v->invoiceNo, sizeof v->invoiceNo))
            .unum("slipCount", v->slipCount)
            .unum("printDeliveryNote", v->printDeliveryNote);
        c.rawIn("InposInvoiceData", v, sizeof *v);
    }
    if (int32_t rc = c.gate(std::nullopt)) return c.done(rc);
    if (!InposInvoiceData) return c.done(InposNullArgumentError);
    Device& d = c.d();
    Receipt* r = d.open();
    if (!r || !r->invoice) return c.done(InposInvalidEcrStateError);
    const TInposInvoiceData& v = *InposInvoiceData;
    const std::string customer = cText(v.customerNo, sizeof v.customerNo);
    const std::string number = cText(v.invoiceNo, sizeof v.invoiceNo);
    // The customer number must be 11 characters when noType is 0 and 10 when it is 1.
    const size_t wanted = v.noType == 0 ? 11 : 10;
    if (v.invoiceType < 0 || v.invoiceType > 2 || v.noType < 0 || v.noType > 1 || customer.size() != wanted ||
        number.empty() || v.slipCount == 0 || v.printDeliveryNote > 1)
        return c.done(InposInvalidArgumentError);
    if (d.cardPending || r->lines.empty() || r->paid() < r->total()) return c.done(InposSaleNotFinishedError);
    if (d.paperOut) return c.done(InposNoPrinterPaperError);
    r->invoiceData = v;
    r->change = r->paid() - r->total();
    d.finish(*r, PhaseDone, "invoice");
    return c.done(InposNoError);
}

// ======================================================================
// Control functions for tests and the demo

SIM_EXPORT void inposextsim_reset(void) {
    // Takes only the lock, not a Call, so control functions never appear in the journal or the
    // call counts and no injected rule touches them.
    std::lock_guard g(lock());
    dev().resetAll();
}

// Applies a configuration file over the current device, with the same return codes as the load at
// start.
SIM_EXPORT int32_t inposextsim_load_config(const char* path) {
    std::lock_guard g(lock());
    return dev().loadConfig(path);
}

// The device initialize compares against; null pointers become empty strings, which no initialize
// call can match.
SIM_EXPORT void inposextsim_set_device(const char* serial, const char* ip, uint16_t port) {
    std::lock_guard g(lock());
    dev().serial = serial ? serial : "";
    dev().ip = ip ? ip : "";
    dev().port = port;
}

// Only has an effect before the first successful initialize, which is when the device moves to
// startState.
SIM_EXPORT void inposextsim_set_start_state(int32_t state) {
    std::lock_guard g(lock());
    dev().startState = state;
}

// Goes through setState(), so a registered callback is told of the change.
SIM_EXPORT void inposextsim_set_state(int32_t state) {
    std::lock_guard g(lock());
    dev().setState(state);
}

// The stored state, not the reported one: it neither shows the paper-out mask nor uses up forced
// answers.
SIM_EXPORT int32_t inposextsim_state(void) {
    std::lock_guard g(lock());
    return dev().state;
}

// Sections outside 1..8 are silently ignored.
SIM_EXPORT void inposextsim_set_department(uint8_t section, const char* name, int32_t vatRate100) {
    std::lock_guard g(lock());
    if (section >= 1 && section <= 8) dev().depts[section - 1] = {name ? name : "", vatRate100};
}

SIM_EXPORT void inposextsim_set_sale_limit(uint64_t hundredths) {
    std::lock_guard g(lock());
    dev().saleLimit = hundredths;
}

// lastZNo is the last closed period, so the next receipt is numbered receiptCounter + 1 in Z
// period lastZNo + 1.
SIM_EXPORT void inposextsim_set_counters(uint32_t lastZNo, uint32_t receiptCounter, uint32_t eruNo) {
    std::lock_guard g(lock());
    dev().lastZNo = lastZNo;
    dev().receiptCounter = receiptCounter;
    dev().eruNo = eruNo;
}

// A null list or a count of zero or less leaves the device with no acquirers.
SIM_EXPORT void inposextsim_set_acquirers(const int32_t* ids, int32_t count) {
    std::lock_guard g(lock());
    dev().acquirers.assign(ids, ids + (count > 0 && ids ? count : 0));
}

// k is 1-based: k = 3 lets two calls through and fails the third; k of 0 or 1 both mean the first
// call.
SIM_EXPORT void inposextsim_fail_call(const char* name, int32_t code, uint32_t k, uint32_t times) {
    std::lock_guard g(lock());
    if (name && times > 0) dev().faults.push_back({name, code, k > 0 ? k - 1 : 0, times});
}

// times = UINT32_MAX makes the delay permanent.
SIM_EXPORT void inposextsim_set_delay(const char* name, uint32_t ms, uint32_t times) {
    std::lock_guard g(lock());
    if (name && times > 0) dev().delays.push_back({name, ms, times});
}

// Shared by every state query function; each query made while queries is above zero uses one.
SIM_EXPORT void inposextsim_force_state(int32_t state, uint32_t queries) {
    std::lock_guard g(lock());
    dev().forcedState = state;
    dev().forcedQueries = queries;
}

// k is 1-based like in inposextsim_fail_call; only queries of the named function count towards it.
SIM_EXPORT void inposextsim_force_state_for(const char* name, int32_t state, uint32_t k, uint32_t queries) {
    std::lock_guard g(lock());
    if (name && queries > 0) dev().forcedStates.push_back({name, state, k > 0 ? k - 1 : 0, queries});
}

// Bringing the link up also ends a timed outage early; taking it down lasts until this is called
// again.
SIM_EXPORT void inposextsim_set_link(int32_t up) {
    std::lock_guard g(lock());
    dev().linkUp = up != 0;
    if (up) dev().linkBackAtMs.reset();
}

// Removes every injected rule and outage and raises the link again; paper state, card mode and
// delays of the device's own settings are not touched.
SIM_EXPORT void inposextsim_clear_faults(void) {
    std::lock_guard g(lock());
    Device& d = dev();
    d.faults.clear();
    d.delays.clear();
    d.forcedStates.clear();
    d.forcedQueries = 0;
    d.lost.clear();
    d.linkDowns.clear();
    d.kills.clear();
    d.paperOuts.clear();
    d.linkBackAtMs.reset();
    d.linkUp = true;
}

// The paper goes out just before the k-th call of the named function is performed and comes back
// after ms of device time.
SIM_EXPORT void inposextsim_paper_out_at(const char* name, uint32_t k, uint32_t ms) {
    std::lock_guard g(lock());
    if (name && ms > 0) dev().paperOuts.push_back({name, k > 0 ? k - 1 : 0, ms});
}

// A code of 0 is not accepted; times = UINT32_MAX keeps losing answers without limit.
SIM_EXPORT void inposextsim_lose_answer(const char* name, int32_t code, uint32_t k, uint32_t times) {
    std::lock_guard g(lock());
    if (name && times > 0 && code != 0) dev().lost.push_back({name, code, k > 0 ? k - 1 : 0, times});
}

// performed = 0 drops the link before the call reaches the device; otherwise the device acts and
// the link drops on the way back.
SIM_EXPORT void inposextsim_link_down_at(const char* name, uint32_t k, uint32_t ms, int32_t performed) {
    std::lock_guard g(lock());
    if (name && ms > 0) dev().linkDowns.push_back({name, k > 0 ? k - 1 : 0, ms, performed != 0});
}

// Takes the link down from now on, for ms of device time.
SIM_EXPORT void inposextsim_link_down_for_ms(uint32_t ms) {
    std::lock_guard g(lock());
    if (ms > 0) dev().linkBackAtMs = dev().nowMs() + ms;
}

// after = 0 kills before the device acts, after = 1 kills once the call's effect has been saved.
SIM_EXPORT void inposextsim_kill_at(const char* name, uint32_t k, int32_t after) {
    std::lock_guard g(lock());
    if (name) dev().kills.push_back({name, k > 0 ? k - 1 : 0, after != 0});
}

// Returns 1 when an existing file was restored, else 0. When nothing was restored the current
// device is written at once, so the file exists from now on.
SIM_EXPORT int32_t inposextsim_set_state_file(const char* path) {
    std::lock_guard g(lock());
    stateFile() = path ? path : "";
    if (stateFile().empty()) return 0;
    if (loadState(dev())) return 1;
    saveState(dev());
    return 0;
}

// A zero argument takes the paper out for an open-ended time; putting it back runs tick(), which
// can print a receipt that was waiting for paper.
SIM_EXPORT void inposextsim_set_paper(int32_t present) {
    std::lock_guard g(lock());
    dev().paperOut = present == 0;
    dev().paperBackAtMs.reset();
    dev().tick();
}

// ms is not checked: with 0 the paper comes back on the next tick.
SIM_EXPORT void inposextsim_paper_out_for_ms(uint32_t ms) {
    std::lock_guard g(lock());
    dev().paperOut = true;
    dev().paperBackAtMs = dev().nowMs() + ms;
}

// Mode 0 approves, 1 declines, 2 never answers; delayMs applies to card payments started from now
// on.
SIM_EXPORT void inposextsim_set_card(int32_t mode, uint32_t delayMs) {
    std::lock_guard g(lock());
    dev().cardMode = mode;
    dev().cardDelayMs = delayMs;
}

SIM_EXPORT void inposextsim_set_receipt_number_delay(uint32_t ms) {
    std::lock_guard g(lock());
    dev().receiptNoDelayMs = ms;
}

// Switching keeps the device clock continuous: the virtual clock starts where real time stood, or
// the real start is moved back so real time goes on from the virtual value.
SIM_EXPORT void inposextsim_set_virtual_time(int32_t on) {
    std::lock_guard g(lock());
    Device& d = dev();
    const uint64_t now = d.nowMs();
    d.virtualTime = on != 0;
    if (d.virtualTime) {
        d.virtualMs = now;
    } else {
        d.realStart = std::chrono::steady_clock::now() - std::chrono::milliseconds(now);
    }
}

// In real time mode this only runs tick(); the clock is not moved.
SIM_EXPORT void inposextsim_advance_ms(uint32_t ms) {
    std::lock_guard g(lock());
    if (dev().virtualTime) dev().virtualMs += ms;
    dev().tick();
}

SIM_EXPORT uint64_t inposextsim_now_ms(void) {
    std::lock_guard g(lock());
    return dev().nowMs();
}

SIM_EXPORT void inposextsim_set_sleep_hook(InposSimSleepHook hook, void* context) {
    std::lock_guard g(lock());
    dev().sleepHook = hook;
    dev().sleepContext = context;
}

// Example: at device time 5,500 ms a clock of 1000 gives clockBase 995, so unixNow() reads 995 + 5
// = 1000.
SIM_EXPORT void inposextsim_set_clock(int64_t unixSeconds) {
    std::lock_guard g(lock());
    dev().clockBase = unixSeconds - int64_t(dev().nowMs() / 1000);
}

// The returned pointer stays valid until the next call of this function or of
// inposextsim_paper_json, which reuse the same string.
SIM_EXPORT const char* inposextsim_journal_json(void) {
    std::lock_guard g(lock());
    dev().outText = entriesJson(dev().journal);
    return dev().outText.c_str();
}

// Every printed document, report, text line and slip, in print order.
SIM_EXPORT const char* inposextsim_paper_json(void) {
    std::lock_guard g(lock());
    dev().outText = entriesJson(dev().paper);
    return dev().outText.c_str();
}

// Call counts are cleared too, while seq goes on, so new journal entries keep rising sequence
// numbers.
SIM_EXPORT void inposextsim_clear_journal(void) {
    std::lock_guard g(lock());
    dev().journal.clear();
    dev().counts.clear();
}

// Counts calls since the last clear, those refused by the gate included; a null name counts as the
// empty name and gives 0.
SIM_EXPORT uint32_t inposextsim_call_count(const char* name) {
    std::lock_guard g(lock());
    const auto it = dev().counts.find(name ? name : "");
    return it == dev().counts.end() ? 0 : it->second;
}
