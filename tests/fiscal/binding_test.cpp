// The library binding: record layouts, return-code texts, rounding, loading
// by file name, missing libraries and missing exports.
#include "fiscal/inpos_errors.h"
#include "fiscal/inpos_library.h"
#include "fiscal/tinposgmp.h"
#include "tests/fiscal/sim_fixture.h"

#include <QTemporaryDir>

#include <cstddef>

namespace {

// Pairs a measured size or offset with the value the test expects, so one loop can report every
// mismatch by name.
struct Field {
    const char* name;
    size_t actual;
    size_t expected;
};

// Pins each record's total size and every field offset, because the records are handed to the
// library as raw memory. A changed member type, order or packing would shift every later field.
// For example, TInposEcrSaleItem.Name starts at 24 and is 97 bytes long, so it ends at 121, which
// is exactly where Section begins. TInposUnit must also stay a single byte.
TEST(InposRecords, SizesAndOffsetsMatchTheLibrary) {
    const Field fields[] = {
        {"TInposEcrSaleItem", sizeof(TInposEcrSaleItem), 128},
        {"Item.UnitPrice", offsetof(TInposEcrSaleItem, UnitPrice), 0},
        {"Item.Multiplier", offsetof(TInposEcrSaleItem, Multiplier), 8},
        {"Item.DiscountRate", offsetof(TInposEcrSaleItem, DiscountRate), 12},
        {"Item.DiscountAmount", offsetof(TInposEcrSaleItem, DiscountAmount), 16},
        {"Item.Name", offsetof(TInposEcrSaleItem, Name), 24},
        {"Item.Name size", sizeof(TInposEcrSaleItem::Name), 97},
        {"Item.Section", offsetof(TInposEcrSaleItem, Section), 121},
        {"Item.Unit", offsetof(TInposEcrSaleItem, Unit), 122},
        {"TInposEcrSaleTotals", sizeof(TInposEcrSaleTotals), 48},
        {"Totals.TotalAmount", offsetof(TInposEcrSaleTotals, TotalAmount), 0},
        {"Totals.TotalVat", offsetof(TInposEcrSaleTotals, TotalVat), 8},
        {"Totals.AmountToPay", offsetof(TInposEcrSaleTotals, AmountToPay), 16},
        {"Totals.CashPaymentAmount", offsetof(TInposEcrSaleTotals, CashPaymentAmount), 24},
        {"Totals.CreditCardPaymentAmount", offsetof(TInposEcrSaleTotals, CreditCardPaymentAmount), 32},
        {"Totals.ItemCount", offsetof(TInposEcrSaleTotals, ItemCount), 40},
        {"TInposSaleReceipt", sizeof(TInposSaleReceipt), 16},
        {"Receipt.ReceiptNo", offsetof(TInposSaleReceipt, ReceiptNo), 0},
        {"Receipt.ZNo", offsetof(TInposSaleReceipt, ZNo), 4},
        {"Receipt.EruNo", offsetof(TInposSaleReceipt, EruNo), 8},
        {"Receipt.DateTime", offsetof(TInposSaleReceipt, DateTime), 12},
        {"TInposInvoiceData", sizeof(TInposInvoiceData), 48},
        {"Invoice.invoiceType", offsetof(TInposInvoiceData, invoiceType), 0},
        {"Invoice.noType", offsetof(TInposInvoiceData, noType), 4},
        {"Invoice.customerNo", offsetof(TInposInvoiceData, customerNo), 8},
        {"Invoice.invoiceNo", offsetof(TInposInvoiceData, invoiceNo), 20},
        {"Invoice.slipCount", offsetof(TInposInvoiceData, slipCount), 40},
        {"Invoice.printDeliveryNote", offsetof(TInposInvoiceData, printDeliveryNote), 44},
        {"TInposEcrPayment", sizeof(TInposEcrPayment), 144},
        {"Payment.TotalAmount", offsetof(TInposEcrPayment, TotalAmount), 0},
        {"Payment.TotalCount", offsetof(TInposEcrPayment, TotalCount), 8},
        {"Payment.Acquires", offsetof(TInposEcrPayment, Acquires), 16},
        {"TInposEcrSaleTotalsExt", sizeof(TInposEcrSaleTotalsExt), 1624},
        {"Ext.ItemCount", offsetof(TInposEcrSaleTotalsExt, ItemCount), 0},
        {"Ext.TotalAmount", offsetof(TInposEcrSaleTotalsExt, TotalAmount), 8},
        {"Ext.TotalVat", offsetof(TInposEcrSaleTotalsExt, TotalVat), 16},
        {"Ext.AmountToPay", offsetof(TInposEcrSaleTotalsExt, AmountToPay), 24},
        {"Ext.CashPaymentAmount", offsetof(TInposEcrSaleTotalsExt, CashPaymentAmount), 32},
        {"Ext.CreditCardPayment", offsetof(TInposEcrSaleTotalsExt, CreditCardPayment), 40},
        {"Ext.MealcardPayment", offsetof(TInposEcrSaleTotalsExt, MealcardPayment), 184},
        {"Ext.Others", offsetof(TInposEcrSaleTotalsExt, Others), 328},
        {"TInposTextFormat", sizeof(TInposTextFormat), 8},
        {"Format.Alignment", offsetof(TInposTextFormat, Alignment), 0},
        {"Format.Bold", offsetof(TInposTextFormat, Bold), 4},
        {"Format.Small", offsetof(TInposTextFormat, Small), 5},
        {"enum TInposUnit", sizeof(TInposUnit), 1},
    };
    // EXPECT rather than ASSERT, so every wrong entry is reported in one run, each tagged with its
    // name.
    for (const Field& f : fields)
        EXPECT_EQ(f.actual, f.expected) << f.name;
}

// An error text puts the code first, then the name. A code with no name reads as unknown, and any
// detail text follows with no space: 512 gives the unknown text immediately followed by
// InposConnectionErrorBegin. Here 1 to 18 and 100 to 101 have names, while 19, 102, 511, 523, 1058
// and 2564 have neither a name nor a detail.
TEST(InposErrors, TextsOfNamesDetailsAndUnknownCodes) {
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {1, "1 InposNotInitializedError"},
        {2, "2 InposConnectionError"},
        {4, "4 InposInvalidArgumentError"},
        {17, "17 InposTsmConnectionError"},
        {18, "18 InposExtErrorEnd"},
        {19, "19 Unknown Inpos error code 19"},
        {99, "99 Unknown Inpos error code 99"},
        {100, "100 InposOperationTimeoutError"},
        {101, "101 InposSaleNotFinishedError"},
        {102, "102 Unknown Inpos error code 102"},
        {-1, "-1 Unknown Inpos error code -1"},
        {511, "511 Unknown Inpos error code 511"},
        {512, "512 Unknown Inpos error code 512InposConnectionErrorBegin"},
        {513, "513 Unknown Inpos error code 513InposAddressInUseError"},
        {522, "522 Unknown Inpos error code 522InposConnectionErrorEnd"},
        {523, "523 Unknown Inpos error code 523"},
        {769, "769 Unknown Inpos error code 769InposNullIpAddress"},
        {785, "785 Unknown Inpos error code 785InposNullCashierName"},
        {803, "803 Unknown Inpos error code 803InposNullArgumentErrorEnd"},
        {1025, "1025 Unknown Inpos error code 1025InposInvalidIpAddress"},
        {1026, "1026 Unknown Inpos error code 1026InposInvalidPort"},
        {1057, "1057 Unknown Inpos error code 1057InposInvalidArgumentErrorEnd"},
        {1058, "1058 Unknown Inpos error code 1058"},
        {2561, "2561 Unknown Inpos error code 2561InposGmp3PairingCertificateError"},
        {2563, "2563 Unknown Inpos error code 2563InposGmp3PairingErrorEnd"},
        {2564, "2564 Unknown Inpos error code 2564"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InposErrorText(c.code), QString::fromUtf8(c.text)) << c.code;
    }
    // Details and names are separate lookups: 0 has both, while 4 has a name but its detail is an
    // empty QString.
    EXPECT_EQ(InposErrorDetail(1050), QStringLiteral("InposInvalidPaymentType"));
    EXPECT_EQ(InposErrorDetail(1051), QStringLiteral("InposInvalidSaleLimit"));
    EXPECT_EQ(InposErrorName(0), QStringLiteral("InposNoError"));
    EXPECT_EQ(InposErrorDetail(0), QStringLiteral("InposNoErrorDetail"));
    EXPECT_EQ(InposErrorDetail(4), QString());

    // Counts every code with a detail across a wide range, so adding or dropping any detail entry
    // inside it breaks the test even where no case above covers that code.
    int rows = 0;
    for (int32_t code = -1000; code < 70000; ++code)
        if (!InposErrorDetail(code).isEmpty()) ++rows;
    EXPECT_EQ(rows, 86);
}

// Rounding is half away from zero for both signs, and must give the decimal answer even when the
// stored double sits just below the half: 1.005 is held slightly under 1.005 yet must become 1.01.
// Negative digit counts round left of the point, so 1250 with -2 becomes 1300. With 19 digits,
// 1234.5678 comes back unchanged.
TEST(RoundAmount, HalfAwayFromZeroRobustAgainstBinaryForm) {
    const struct {
        double value;
        int digits;
        double expected;
    } cases[] = {
        {-2.675, 2, -2.68},
        {1.005, 2, 1.01},
        {0.125, 2, 0.13},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {3.5, 0, 4},
        {1.004, 2, 1.0},
        {0, 2, 0},
        {12.3456, 3, 12.346},
        {1250, -2, 1300},
        {1249, -2, 1200},
        {-1250, -2, -1300},
        {5, -1, 10},
        {0.1 + 0.2, 1, 0.3},
        {1234.5678, 19, 1234.5678},
        {19.999, 2, 20.0},
        {0.285, 2, 0.29},
        {1.015, 2, 1.02},
        {8.345, 2, 8.35},
        {123456789.125, 2, 123456789.13},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so each expected value only has to be
    // the nearest double to the decimal result.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TInposGMP::RoundAmount(c.value, c.digits), c.expected)
            << c.value << " to " << c.digits;
}

// A library file name is mapped to the shared library beside the program. The lib prefix is added
// and .dll becomes .so whatever its case. A relative folder is kept under the program folder, an
// absolute path keeps its own folder, and a name already ending in .so is left alone.
TEST(InposLibrary, MakerNameMapsToSharedLibraryInProgramFolder) {
    const QString dir = QCoreApplication::applicationDirPath();
    EXPECT_EQ(InposLibrary::resolvePath("inposext.dll"), dir + "/libinposext.so");
    EXPECT_EQ(InposLibrary::resolvePath("sub/inposext.dll"), dir + "/sub/libinposext.so");
    EXPECT_EQ(InposLibrary::resolvePath("libother.so"), dir + "/libother.so");
    EXPECT_EQ(InposLibrary::resolvePath("/opt/x/inposext.DLL"), "/opt/x/libinposext.so");
}

// Each test gets its own simulator, a temporary log folder and a component with no library yet;
// members are destroyed in reverse order, so pos goes before logs and sim.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops before pos is pointed at a log folder that could not be created.
        ASSERT_TRUE(logs.isValid());
        pos.setLogDir(logs.path());
    }
    SimLib sim;
    QTemporaryDir logs;
    TInposGMP pos;
};

// A failed setDLL throws InposDllError and leaves DLL() unchanged, both when nothing was loaded
// and when a working library already was. The earlier library must still serve Initialize
// afterwards.
TEST_F(BindingTest, MissingFileRaisesAndKeepsTheLoadedLibrary) {
    try {
        pos.setDLL("nosuchlib.dll");
        // Reached only if setDLL returned normally, which this test treats as a failure.
        FAIL() << "no exception";
    } catch (const InposDllError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("DLL file not exists"));
    }
    EXPECT_TRUE(pos.DLL().isEmpty());

    pos.setDLL("inposext.dll");
    EXPECT_EQ(pos.DLL(), QStringLiteral("inposext.dll"));
    EXPECT_THROW(pos.setDLL("missing.dll"), InposDllError);
    EXPECT_EQ(pos.DLL(), QStringLiteral("inposext.dll"));
    EXPECT_TRUE(pos.Initialize(1, kSimSerial, kSimIp, kSimPort)) << pos.LastError().toStdString();
}

// With no library set, each call returns a failure value instead of reaching a library: false with
// LastError set, or an empty version text.
TEST_F(BindingTest, WithoutLibraryOperationsFailCleanly) {
    EXPECT_FALSE(pos.Initialize(1, kSimSerial, kSimIp, kSimPort));
    EXPECT_EQ(pos.LastError(), QStringLiteral("DLL not loaded"));
    TInposEcrStateEnum state{};
    EXPECT_FALSE(pos.EcrState(state));
    EXPECT_EQ(pos.Version(), QString());
    pos.Close(); // nothing to call, no crash
}

// The partial library lacks 32 exports, yet loading still succeeds and every missing name is
// listed. Each operation that needs an absent export fails, and LastError names that export.
TEST_F(BindingTest, MissingExportsAreNeverCalled) {
    pos.setDLL("libinposext_partial.so");
    EXPECT_EQ(pos.MissingEntryPoints().size(), 32);
    EXPECT_TRUE(pos.MissingEntryPoints().contains("inposext_sale_limit"));

    // departments and the limit cannot be read, the connection itself works
    ASSERT_TRUE(pos.Initialize(1, kSimSerial, kSimIp, kSimPort));
    // Departments still holds 8 entries, but the first has Section 0, so entries stay zeroed when
    // section data cannot be read.
    EXPECT_EQ(pos.Departments().size(), 8);
    EXPECT_EQ(pos.Departments()[0].Section, 0);
    double limit = -1;
    EXPECT_FALSE(pos.SaleLimit(limit));
    EXPECT_EQ(pos.LastError(), QStringLiteral("Entry point not found: inposext_sale_limit"));
    // The output keeps its -1 sentinel, so SaleLimit writes nothing when the export is absent.
    EXPECT_EQ(limit, -1);
    TInposEcrStateEnum state{};
    // EcrState still works, so its export is among those present.
    EXPECT_TRUE(pos.EcrState(state));
    EXPECT_EQ(state, TInposEcrStateEnum::InposEcrMainMenu);
    EXPECT_FALSE(pos.ZReport());
    EXPECT_EQ(pos.LastError(), QStringLiteral("Entry point not found: inposext_z_report"));
    // An absent version export gives an empty string rather than an error.
    EXPECT_EQ(pos.Version(), QString());
    TInposGMPReceiptData data;
    EXPECT_FALSE(pos.PrintReceipt(TInposGMPReceipt(), data));
}

} // namespace
