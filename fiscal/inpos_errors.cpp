/*
 * Turns the device library's integer return codes into readable text, using constant tables only
 * and no shared state. InposErrorName indexes kNames directly by code for 0..18 and handles 100
 * and 101 separately. InposErrorDetail searches kRanges for a detail code of the form group × 256
 * + n. InposErrorText joins the number, a space, the name and the detail, in that order.
 */
#include "fiscal/inpos_errors.h"

#include <array>

namespace {

// One contiguous run of detail codes: code first + k has the text names[k], for k from 0 to count
// - 1.
struct DetailRange {
    int32_t first;
    const char* const* names;
    int count;
};

// Each range's first and last rows carry the group's begin and end markers.
constexpr const char* kConnection[] = {
    "InposConnectionErrorBegin", "InposAddressInUseError",
    "InposHostNotFoundError",    "InposRemoteHostClosedError",
    "InposSocketAccessError",    "InposSocketTimeoutError",
    "InposSocketResourceError",  "InposSocketConnectionRefusedError",
    "InposOtherSocketError",     "InposInvalidHandleError",
    "InposConnectionErrorEnd",
};

// Starts at 3 × 256 = 768, so code 769 is "InposNullIpAddress" and code 803 is the end marker.
constexpr const char* kNullArgument[] = {
    "InposNullArgumentErrorBegin",
    "InposNullIpAddress",
    "InposNullEcrState",
    "InposNullSaleState",
    "InposNullSaleTotals",
    "InposNullSaleReceipt",
    "InposNullSaleItem",
    "InposNullMultipleSaleItems",
    "InposNullInvoiceData",
    "InposNullAcquirerIds",
    "InposNullAcquirerIdsSize",
    "InposNullZNo",
    "InposNullSeconds",
    "InposNullPrinterTextEncoding",
    "InposNullPrinterText",
    "InposNullPrinterTextFormat",
    "InposNullSaleLimit",
    "InposNullCashierName",
    "InposNullBlockedFlag",
    "InposNullSaleType",
    "InposNullHandle",
    "InposNullAmounts",
    "InposNullAmountsSize",
    "InposNullVatData",
    "InposNullExternalPrinterBuffer",
    "InposNullBuffer",
    "InposNullSize",
    "InposNullCount",
    "InposNullSlipNo",
    "InposNullFirstInvoiceType",
    "InposNullSecondInvoiceType",
    "InposNullReceiptData",
    "InposNullRequestId",
    "InposNullZReportData",
    "InposNullQueryMessage",
    "InposNullArgumentErrorEnd",
};

constexpr const char* kInvalidArgument[] = {
    "InposInvalidArgumentErrorBegin",
    "InposInvalidIpAddress",
    "InposInvalidPort",
    "InposInvalidCustomerId",
    "InposInvalidCustomerTaxNo",
    "InposInvalidItemUnitPrice",
    "InposInvalidItemSection",
    "InposInvalidDiscountRate",
    "InposInvalidDiscountAmount",
    "InposInvalidItemUnit",
    "InposInvalidMultipleItemCount",
    "InposInvalidInvoiceType",
    "InposInvalidCustomerNoType",
    "InposInvalidSlipCount",
    "InposInvalidInvoiceNo",
    "InposInvalidReceiptNo",
    "InposInvalidZNo",
    "InposInvalidPrinterTextEncoding",
    "InposInvalidPaymentAmount",
    "InposInvalidEmptyLineCount",
    "InposInvalidBufferLength",
    "InposInvalidSaleType",
    "InposInvalidExternalPrinterBufferSize",
    "InposInvalidDate",
    "InposInvalidEruNo",
    "InposInvalidApplicationId",
    "InposInvalidPaymentType",
    "InposInvalidSaleLimit",
    "InposInvalidFirstInvoiceType",
    "InposInvalidSecondInvoiceType",
    "InposInvalidReceiptSize",
    "InposInvalidRequestIdSize",
    "InposInvalidQuerySize",
    "InposInvalidArgumentErrorEnd",
};

// Starts at 10 × 256 = 2560: code 2561 is the certificate error and 2562 is the checksum error.
constexpr const char* kPairing[] = {
    "InposGmp3PairingErrorBegin",
    "InposGmp3PairingCertificateError",
    "InposGmp3PairingChecksumError",
    "InposGmp3PairingErrorEnd",
};

// These counts fix each table's size, so adding or removing a name stops the build until the count
// here is changed too.
static_assert(std::size(kConnection) == 11 && std::size(kNullArgument) == 36 &&
              std::size(kInvalidArgument) == 34 && std::size(kPairing) == 4);

// Each range's count is under 256, so no range reaches into the next group and at most one range
// matches a code.
constexpr DetailRange kRanges[] = {
    {2 * 256, kConnection, int(std::size(kConnection))},
    {3 * 256, kNullArgument, int(std::size(kNullArgument))},
    {4 * 256, kInvalidArgument, int(std::size(kInvalidArgument))},
    {10 * 256, kPairing, int(std::size(kPairing))},
};

// The position in this table is the code, so entry k must be the InposReturnCode whose value is k;
// for example, kNames[4] is "InposInvalidArgumentError".
constexpr const char* kNames[] = {
    "InposNoError",
    "InposNotInitializedError",
    "InposConnectionError",
    "InposNullArgumentError",
    "InposInvalidArgumentError",
    "InposMessageParsingError",
    "InposInvalidEcrStateError",
    "InposInvalidSaleStateError",
    "InposInvalidOperationError",
    "InposNoPrinterPaperError",
    "InposGmp3PairingError",
    "InposGmp3EncryptionError",
    "InposGmp3PacketError",
    "InposGmp3ApplicationHashError",
    "InposExternalPrinterError",
    "InposReportPrintingError",
    "InposPayloadSizeError",
    "InposTsmConnectionError",
    "InposExtErrorEnd",
};

} // namespace

QString InposErrorName(int32_t code) {
    // Codes 0..18 index the table; 19 fails the bound and falls through, and so does any negative
    // code.
    if (code >= 0 && code < int32_t(std::size(kNames))) return QString::fromLatin1(kNames[code]);
    if (code == 100) return QStringLiteral("InposOperationTimeoutError");
    if (code == 101) return QStringLiteral("InposSaleNotFinishedError");
    // Detail codes land here too: 769 gives "Unknown Inpos error code 769".
    return QStringLiteral("Unknown Inpos error code ") + QString::number(code);
}

QString InposErrorDetail(int32_t code) {
    // Code 0 needs its own case because no detail range starts at 0.
    if (code == 0) return QStringLiteral("InposNoErrorDetail");
    for (const DetailRange& r : kRanges) {
        // Example: 1027 is at least 1024 and below 1024 + 34, so it reads names[3], which is
        // "InposInvalidCustomerId". The begin and end marker rows can be matched as well, since
        // they lie inside the range.
        if (code >= r.first && code < r.first + r.count) return QString::fromLatin1(r.names[code - r.first]);
    }
    // Group codes such as 4 and unknown codes get an empty detail, so the text ends with the name.
    return QString();
}

QString InposErrorText(int32_t code) {
    // There is no separator between name and detail: 4 gives "4 InposInvalidArgumentError", and
    // 769 gives "769 Unknown Inpos error code 769InposNullIpAddress".
    return QString::number(code) + QLatin1Char(' ') + InposErrorName(code) + InposErrorDetail(code);
}
