// The fiscal device library's interface: its enumerations, the packed records
// exchanged with it and the signature of each of its 35 entry points.
// Shared by the binding (fiscal/) and the device simulator (fiscal/sim/), so
// both sides agree on every byte. Plain C++: no Qt here.
//
// Units on the wire: money in hundredths (UInt64), quantities × 1000 (Cardinal),
// rates in percent × 100 (Integer), departments 1..8, times in Unix seconds.
// Names and numbers of customers and invoices are UTF-8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- enumerations (one byte inside records, 32-bit where passed as an argument)

enum class TInposUnit : uint8_t {
    // The values run Quantity = 0, then 1 through 8 in order; this is the byte stored in
    // TInposEcrSaleItem::Unit.
    Quantity = 0,
    Gram,
    Kilogram,
    Tonne,
    Milliliter,
    Liter,
    Meter,
    Kilometer,
    Portion,
};

// Every value is spelled out because the library reports states as int32 (through the callback and
// ecr_state) that must equal these numbers.
enum class TInposEcrStateEnum : uint8_t {
    InposEcrInitialization = 0,
    InposEcrIdle = 1,
    InposEcrNotUsable = 2,
    InposEcrError = 3,
    InposEcrLogin = 4,
    InposEcrSale = 5,
    InposEcrSaleWithInvoice = 6,
    InposEcrMainMenu = 7,
    InposEcrReports = 8,
    InposEcrZReportRequired = 9,
    InposEcrPrintingMerchantSlip = 10,
    InposEcrInsertedCardCheck = 11,
    InposEcrPaymentApplicationActive = 12,
    InposEcrSaleWithCardPaymentCanceled = 13,
    InposEcrMealcardApplicationSelection = 14,
};
// One past the largest state, 14, so valid state numbers are 0..14.
constexpr int kInposEcrStateCount = 15;

// A byte in records, but it is passed as int32 ToType to TInposSetSaleType.
enum class TInposSaleType : uint8_t {
    SaleWithReceiptType = 0,
    SaleWithInvoiceType = 1,
    SaleWithMealCardType = 2,
    AdvancePaymentType = 3,
    DelayedPaymentType = 4,
    ReturnedItemsSlipType = 5,
};

// Payment type numbers the library takes (the first two values of the
// component's TInposGMPPaymentType).
constexpr int32_t kInposPaymentCard = 0;
// These values go into the PaymentType argument of TInposAddPayment and TInposEndSale.
constexpr int32_t kInposPaymentCash = 1;

// Return codes of the library's error groups; detail codes are group × 256 + n.
enum InposReturnCode : int32_t {
    // The values 0..18 must stay equal to the positions in kNames in fiscal/inpos_errors.cpp; 100
    // and 101 lie outside that table.
    InposNoError = 0,
    InposNotInitializedError = 1,
    InposConnectionError = 2,
    InposNullArgumentError = 3,
    InposInvalidArgumentError = 4,
    InposMessageParsingError = 5,
    InposInvalidEcrStateError = 6,
    InposInvalidSaleStateError = 7,
    InposInvalidOperationError = 8,
    InposNoPrinterPaperError = 9,
    InposGmp3PairingError = 10,
    InposGmp3EncryptionError = 11,
    InposGmp3PacketError = 12,
    InposGmp3ApplicationHashError = 13,
    InposExternalPrinterError = 14,
    InposReportPrintingError = 15,
    InposPayloadSizeError = 16,
    InposTsmConnectionError = 17,
    InposExtErrorEnd = 18,
    InposOperationTimeoutError = 100,
    InposSaleNotFinishedError = 101,
};

// ---- records (little-endian, packed, reserved bytes zero)

#pragma pack(push, 1)

// An item to sell; also the department record filled by inposext_section_data,
// where Multiplier carries the department's VAT rate × 100.
struct TInposEcrSaleItem {
    // Example: 12.50 is sent as 1250.
    uint64_t UnitPrice;      // hundredths
    // Example: 1.5 kg is sent as 1500 with Unit Kilogram.
    uint32_t Multiplier;     // quantity × 1000
    // Example: a 10% discount is 1000.
    int32_t DiscountRate;    // percent × 100
    uint64_t DiscountAmount; // hundredths
    // A full 97-byte name has no terminating zero, so readers must stop at 97 bytes rather than at
    // a zero.
    char Name[97];           // UTF-8, zero-filled after the text (may fill all 97)
    uint8_t Section;         // department 1..8
    TInposUnit Unit;
    // 121 + 1 + 1 + 5 = 128, the size asserted below.
    uint8_t Reserved[5];
};

struct TInposEcrSaleTotals {
    uint64_t TotalAmount;
    uint64_t TotalVat;
    uint64_t AmountToPay;
    uint64_t CashPaymentAmount;
    uint64_t CreditCardPaymentAmount;
    // The 4 reserved bytes after this bring the record to 48, a multiple of 8.
    uint32_t ItemCount;
    uint8_t Reserved[4];
};

struct TInposSaleReceipt {
    uint32_t ReceiptNo;
    uint32_t ZNo;
    uint32_t EruNo;
    // Unsigned 32-bit, unlike the int32 seconds that TInposLastZDateTime and TInposEcrDateTime
    // return.
    uint32_t DateTime; // Unix seconds
};

struct TInposInvoiceData {
    int32_t invoiceType; // TInposInvoiceType
    int32_t noType;      // TInposCustomerNoType
    // A 12-character number fills the field with no terminating zero, and likewise 20 characters
    // fill invoiceNo.
    char customerNo[12]; // UTF-8, zero-filled
    char invoiceNo[20];  // UTF-8, zero-filled
    uint32_t slipCount;
    uint32_t printDeliveryNote; // 0 or 1
};

struct TInposEcrPayment {
    uint64_t TotalAmount; // hundredths
    uint32_t TotalCount;
    uint8_t Reserved[4];
    // A fixed 128-byte block that closes the 144-byte payment record.
    uint8_t Acquires[128];
};

struct TInposEcrSaleTotalsExt {
    uint32_t ItemCount;
    uint8_t Reserved[4];
    uint64_t TotalAmount;
    uint64_t TotalVat;
    uint64_t AmountToPay;
    uint64_t CashPaymentAmount;
    TInposEcrPayment CreditCardPayment;
    TInposEcrPayment MealcardPayment;
    // Sized so the record totals 1624 bytes: 328 + 1296.
    uint8_t Others[1296];
};

struct TInposTextFormat {
    int32_t Alignment;
    uint8_t Bold;
    uint8_t Small;
    uint8_t Reserved[2];
};

#pragma pack(pop)

// The enums must stay one byte so they fit the byte fields of the packed records.
static_assert(sizeof(TInposUnit) == 1 && sizeof(TInposEcrStateEnum) == 1 && sizeof(TInposSaleType) == 1);

// These asserts pin every offset the library expects, so changing any field breaks the build. For
// example, Section at 121 is Name's offset 24 plus its 97 bytes.
static_assert(sizeof(TInposEcrSaleItem) == 128);
static_assert(offsetof(TInposEcrSaleItem, UnitPrice) == 0);
static_assert(offsetof(TInposEcrSaleItem, Multiplier) == 8);
static_assert(offsetof(TInposEcrSaleItem, DiscountRate) == 12);
static_assert(offsetof(TInposEcrSaleItem, DiscountAmount) == 16);
static_assert(offsetof(TInposEcrSaleItem, Name) == 24);
static_assert(offsetof(TInposEcrSaleItem, Section) == 121);
static_assert(offsetof(TInposEcrSaleItem, Unit) == 122);
static_assert(offsetof(TInposEcrSaleItem, Reserved) == 123);

static_assert(sizeof(TInposEcrSaleTotals) == 48);
static_assert(offsetof(TInposEcrSaleTotals, TotalAmount) == 0);
static_assert(offsetof(TInposEcrSaleTotals, TotalVat) == 8);
static_assert(offsetof(TInposEcrSaleTotals, AmountToPay) == 16);
static_assert(offsetof(TInposEcrSaleTotals, CashPaymentAmount) == 24);
static_assert(offsetof(TInposEcrSaleTotals, CreditCardPaymentAmount) == 32);
static_assert(offsetof(TInposEcrSaleTotals, ItemCount) == 40);
static_assert(offsetof(TInposEcrSaleTotals, Reserved) == 44);

static_assert(sizeof(TInposSaleReceipt) == 16);
static_assert(offsetof(TInposSaleReceipt, ReceiptNo) == 0);
static_assert(offsetof(TInposSaleReceipt, ZNo) == 4);
static_assert(offsetof(TInposSaleReceipt, EruNo) == 8);
static_assert(offsetof(TInposSaleReceipt, DateTime) == 12);

static_assert(sizeof(TInposInvoiceData) == 48);
static_assert(offsetof(TInposInvoiceData, invoiceType) == 0);
static_assert(offsetof(TInposInvoiceData, noType) == 4);
static_assert(offsetof(TInposInvoiceData, customerNo) == 8);
static_assert(offsetof(TInposInvoiceData, invoiceNo) == 20);
static_assert(offsetof(TInposInvoiceData, slipCount) == 40);
static_assert(offsetof(TInposInvoiceData, printDeliveryNote) == 44);

static_assert(sizeof(TInposEcrPayment) == 144);
static_assert(offsetof(TInposEcrPayment, TotalAmount) == 0);
static_assert(offsetof(TInposEcrPayment, TotalCount) == 8);
static_assert(offsetof(TInposEcrPayment, Reserved) == 12);
static_assert(offsetof(TInposEcrPayment, Acquires) == 16);

// CreditCardPayment at 40 plus 144 puts MealcardPayment at 184; adding another 144 puts Others at
// 328.
static_assert(sizeof(TInposEcrSaleTotalsExt) == 1624);
static_assert(offsetof(TInposEcrSaleTotalsExt, ItemCount) == 0);
static_assert(offsetof(TInposEcrSaleTotalsExt, Reserved) == 4);
static_assert(offsetof(TInposEcrSaleTotalsExt, TotalAmount) == 8);
static_assert(offsetof(TInposEcrSaleTotalsExt, TotalVat) == 16);
static_assert(offsetof(TInposEcrSaleTotalsExt, AmountToPay) == 24);
static_assert(offsetof(TInposEcrSaleTotalsExt, CashPaymentAmount) == 32);
static_assert(offsetof(TInposEcrSaleTotalsExt, CreditCardPayment) == 40);
static_assert(offsetof(TInposEcrSaleTotalsExt, MealcardPayment) == 184);
static_assert(offsetof(TInposEcrSaleTotalsExt, Others) == 328);

static_assert(sizeof(TInposTextFormat) == 8);
static_assert(offsetof(TInposTextFormat, Alignment) == 0);
static_assert(offsetof(TInposTextFormat, Bold) == 4);
static_assert(offsetof(TInposTextFormat, Small) == 5);
static_assert(offsetof(TInposTextFormat, Reserved) == 6);

// Buffers the library fills with zero-terminated 8-bit text.
constexpr int kInposSerialBufferSize = 13;
// 40 characters of address plus the terminating zero.
constexpr int kInposIpBufferSize = 41;
// The serial's own length; kInposSerialBufferSize adds one byte for the terminating zero.
constexpr int kInposSerialLength = 12;

// ---- entry points (C calling convention). Records and out values by address.

extern "C" {
// States arrive as int32 and are compared with TInposEcrStateEnum values.
typedef void (*TInposCallback)(int32_t EcrState, int32_t SaleState);

typedef const char* (*TInposVersion)();
// The serial is at most kInposSerialLength characters; Timeout and Port are passed by value.
typedef int32_t (*TInposInitialize)(uint32_t ApplicationNo, const char* EcrSerialNo, const char* Address,
                                    uint16_t Port, uint32_t Timeout);
typedef int32_t (*TInposSaleLimit)(uint32_t Timeout, uint64_t* Limit);
typedef int32_t (*TInposLastZDateTime)(uint32_t Timeout, int32_t* SecondsSinceEpoch);
typedef int32_t (*TInposEcrDateTime)(uint32_t Timeout, int32_t* SecondsSinceEpoch);
// The buffer must hold kInposSerialBufferSize bytes.
typedef int32_t (*TInposActiveDevice)(char* Serial); // 13-byte buffer
// The buffer must hold kInposIpBufferSize bytes.
typedef int32_t (*TInposActiveDeviceIP)(char* IP);   // 41-byte buffer
// Returns no code, unlike most entry points.
typedef void (*TInposSetEcrStateCallback)(TInposCallback CallBackFunction);
typedef void (*TInposClose)();
typedef int32_t (*TInposLogin)(uint32_t Timeout);
typedef int32_t (*TInposLogout)(uint32_t Timeout);
typedef int32_t (*TInposSectionData)(uint32_t Timeout, TInposEcrSaleItem* InposEcrSaleItem);
typedef int32_t (*TInposXReport)();
typedef int32_t (*TInposZReport)();
typedef int32_t (*TInposEcrState)(uint32_t Timeout, int32_t* EcrState);
// One call fills three outputs: the state number, the running totals and the receipt identity.
typedef int32_t (*TInposSaleState)(uint32_t Timeout, int32_t* State, TInposEcrSaleTotals* Totals,
                                   TInposSaleReceipt* Receipt);
typedef int32_t (*TInposCancelSale)(uint32_t Timeout);
typedef int32_t (*TInposEndSale)(int32_t PaymentType);
typedef int32_t (*TInposStartSale)(uint32_t Timeout);
// The item is read only; the updated totals come back through Totals.
typedef int32_t (*TInposAddSaleItem)(uint32_t Timeout, const TInposEcrSaleItem* Item,
                                     TInposEcrSaleTotals* Totals);
// PaymentType is kInposPaymentCard or kInposPaymentCash; Amount is in hundredths.
typedef int32_t (*TInposAddPayment)(int32_t PaymentType, uint64_t Amount);
typedef int32_t (*TInposSetSaleType)(uint32_t Timeout, int32_t ToType);
typedef int32_t (*TInposReceiptDataExt)(uint32_t Timeout, const TInposSaleReceipt* SaleReceipt,
                                        TInposEcrSaleTotalsExt* TotalsExt);
typedef int32_t (*TInposReceiptData)(uint32_t Timeout, const TInposSaleReceipt* SaleReceipt,
                                     TInposEcrSaleTotals* Totals);
typedef int32_t (*TInposPrinterAddText)(const uint8_t* Data,
                                        const TInposTextFormat* Format); // Data zero-terminated
typedef int32_t (*TInposEcrSaleState)(uint32_t Timeout, int32_t* EcrState, int32_t* SaleState);
typedef int32_t (*TInposActiveAcquirers)(uint32_t Timeout, int32_t* Ids, int32_t* Size);
// A single byte flag passed by value.
typedef int32_t (*TInposPrinterSlip)(uint32_t Timeout, uint8_t PrintAfterSale);
typedef int32_t (*TInposSetCashierName)(uint32_t Timeout, const char* AName);
typedef int32_t (*TInposCheckPrinterPaper)(uint32_t Timeout);
typedef int32_t (*TInposBlockEcrKeys)();
typedef int32_t (*TInposUnblockEcrKeys)();
typedef int32_t (*TInposEcrKeyBlockingStatus)(uint32_t Timeout, int32_t* Blocked);
typedef int32_t (*TInposStartSaleWithInvoice)(uint32_t Timeout);
// The invoice record is read only and its text fields are zero-filled UTF-8.
typedef int32_t (*TInposEndSaleWithInvoice)(const TInposInvoiceData* InposInvoiceData);
}

// The export names, in the order the binding looks them up.
constexpr const char* kInposExportNames[] = {
    "inposext_version",
    "inposext_initialize",
    "inposext_sale_limit",
    "inposext_last_z_datetime",
    "inposext_ecr_datetime",
    "inposext_active_device",
    "inposext_active_device_ip",
    "inposext_set_ecr_state_callback",
    "inposext_close",
    "inposext_login",
    "inposext_logout",
    "inposext_section_data",
    "inposext_x_report",
    "inposext_z_report",
    "inposext_ecr_state",
    "inposext_sale_state",
    "inposext_cancel_sale",
    "inposext_end_sale",
    "inposext_start_sale",
    "inposext_add_sale_item",
    "inposext_add_payment",
    "inposext_set_sale_type",
    "inposext_receipt_data_ext",
    "inposext_receipt_data",
    "inposext_printer_add_text",
    "inposext_ecr_sale_state",
    "inposext_active_acquirers",
    "inposext_print_slip",
    "inposext_set_cashier_name",
    "inposext_check_printer_paper",
    "inposext_block_ecr_keys",
    "inposext_unblock_ecr_keys",
    "inposext_ecr_key_blocking_status",
    "inposext_start_sale_with_invoice",
    "inposext_end_sale_with_invoice",
};
// Counted from the array, so it follows any change to the list.
constexpr int kInposExportCount = sizeof(kInposExportNames) / sizeof(kInposExportNames[0]);
// The count must stay 35, matching the fields of InposEntryPoints and the take calls in
// InposLibrary::load.
static_assert(kInposExportCount == 35);
