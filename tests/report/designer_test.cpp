// The designer edits the report in place and saves the template file.
#include "platform/report/builtin.h"
#include "platform/report/designer.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/report/report_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace report;

namespace {

using DesignerTest = ReportTest;

TEST_F(DesignerTest, EditsPropertiesPreviewsAndSavesTheTemplate) {
    Report r = builtinInvoiceSlip(); // no data bound: the preview shows the references
    const QString file = path("report/fis.fr3");
    DesignerWindow designer(r, file);
    EXPECT_FALSE(designer.findChild<QLabel*>(QStringLiteral("lblPreview"))->pixmap().isNull());
    EXPECT_GT(designer.findChild<QTreeWidget*>(QStringLiteral("treeObjects"))->topLevelItem(0)->childCount(), 0);

    ASSERT_TRUE(designer.selectObject(QStringLiteral("memo2")));
    designer.setProperty(DesignerWindow::Text, QStringLiteral("BAKKAL ALİ"));
    designer.setProperty(DesignerWindow::Visible, QStringLiteral("Evet"));
    designer.setProperty(DesignerWindow::FontSize, QStringLiteral("12,5"));
    designer.setProperty(DesignerWindow::Y, QStringLiteral("1,5"));
    EXPECT_FALSE(designer.selectObject(QStringLiteral("Memo99")));

    designer.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    Report loaded;
    ASSERT_TRUE(loaded.loadFromFile(file)) << loaded.errorText().toStdString();
    auto* memo = loaded.find<MemoObject>(QStringLiteral("Memo2"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->text, QStringLiteral("BAKKAL ALİ"));
    EXPECT_TRUE(memo->visible);
    EXPECT_DOUBLE_EQ(memo->font.size, 12.5);
    EXPECT_DOUBLE_EQ(memo->rect.y(), 1.5);
}

TEST_F(DesignerTest, RenamingOntoAnExistingNameIsRefused) {
    ScriptedDialogs dialogs;
    Report r = builtinExchangeSlip();
    DesignerWindow designer(r, path("degisim.fr3"));
    ASSERT_TRUE(designer.selectObject(QStringLiteral("Memo7")));
    designer.setProperty(DesignerWindow::Name, QStringLiteral("memo5"));
    EXPECT_EQ(designer.selectedObject()->name, QStringLiteral("Memo7"));
    EXPECT_TRUE(dialogs.contains(QStringLiteral("Bu ad kullanılamaz")));
    designer.findChild<QPushButton*>(QStringLiteral("btnAddMemo"))->click(); // the first free name
    EXPECT_TRUE(r.hasObject(QStringLiteral("Memo6")));
    EXPECT_EQ(designer.selectedObject()->name, QStringLiteral("Memo6"));
    designer.findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
    EXPECT_FALSE(r.hasObject(QStringLiteral("Memo6")));
}

} // namespace
