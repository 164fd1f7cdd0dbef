/*
 * Builds a test bench that starts the shell on a test database, swaps the program's dialogs and
 * modal runner for recorders, and drives screens with hostile text. sweep opens a screen through
 * the caller's function, lists its editable fields, and hands each field every entry of texts()
 * through typeInto. typeInto reveals, focuses and types into a field, presses Enter and Tab, and
 * settles the event loop. It then turns new dialog texts that isEngineText matches, and over-long
 * column contents, into findings. snapshot and changedTables hash every user table so a test can
 * compare the database before and after.
 */
#include "tests/hostile/hostile_env.h"

#include "app/screens.h"
#include "platform/data/db_edits.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "tests/fixtures/test_seams.h"
#include "tests/fixtures/window_input.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

namespace hostile {

// Builds exactly 10 000 characters by repetition: the piece is 18 characters, so 556 copies give
// 10 008, and the truncation drops the last 8.
QString longText() {
    // Letters of both alphabets, quotes, wildcards and a comment mark, so a
    // text cut anywhere still carries some of each.
    const QString piece = QStringLiteral("ŞĞÜİÖÇ ab'\"%_;-- |");
    QString t;
    // Appends until the length reaches the target; the loop alone may overshoot by up to one
    // piece.
    while (t.size() < 10000)
        t += piece;
    t.truncate(10000);
    return t;
}

const QList<Text>& texts() {
    // A function-local static, so the list (and its long text) is built once on first call and
    // shared by every sweep.
    static const QList<Text> list = {
        {"tırnak", "'"},
        {"çift tırnak", "\""},
        {"noktalı virgül", ";"},
        {"yorum", "--"},
        {"yüzde", "%"},
        {"alt çizgi", "_"},
        {"or 1=1", "' or 1=1 --"},
        {"birleştirme", "|| "},
        {"SQL cümlesi", "x'; delete from URUNLER; --"},
        {"Türkçe harfler", "İıŞşĞğÜüÖöÇç"},
        {"rakam olmayan", "12a,5b.x-"},
        {"10 000 karakter", longText()},
    };
    // sweep counts a field as fully covered only when all 12 entries here were typed, so adding an
    // entry changes that target.
    return list;
}

bool isEngineText(const QString& message) {
    static const QRegularExpression engine(
        QStringLiteral("truncation|overflow|conversion error|dynamic sql|sql error|token unknown|"
                       "validation error|violation of|lock conflict|deadlock|update conflict|malformed|"
                       "transliterat|parameter value|out of range|arithmetic|invalid|unsuccessful|"
                       "exception|isc_|gds|sqlcode|expected"),
        QRegularExpression::CaseInsensitiveOption);
    // The English of the layers below the screens (the data layer, the
    // network module, the print system) and of the engine's other texts.
    static const QRegularExpression layers(
        QStringLiteral("dataset|not a valid|cannot|not found|not assigned|not connected|result set|execsql|"
                       "read-only|edit or insert|unsupported|unknown|error reading|error writing|connection|"
                       "constraint|column|printer|denied|refused|failed|timed out|\\bhost\\b|statement|"
                       "transaction|\\bvalue\\b|\\bthe\\b|\\bis not\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Either pattern is enough. Because the second one matches the word "the", any English
    // sentence counts. For example, "Cannot perform this operation on an empty dataset" matches
    // both "cannot" and "dataset".
    return engine.match(message).hasMatch() || layers.match(message).hasMatch();
}

// ---------------------------------------------------------------- dialogs

LenientDialogs::LenientDialogs() : previous_(ui::installDialogs(this)) {}
LenientDialogs::~LenientDialogs() {
    // Restores whatever installDialogs returned when this object was built, so nested benches
    // unwind in reverse order.
    ui::installDialogs(previous_);
}

bool LenientDialogs::question(const QString&, const QString& text) {
    // Every override records "kind: text" before answering; typeInto later reads only the entries
    // added after its own input.
    shown << "soru: " + text;
    // No, so a screen that asks before deleting or saving never goes ahead.
    return false;
}
int LenientDialogs::questionYesNoCancel(const QString&, const QString& text) {
    shown << "soru: " + text;
    // The value reported for Cancel among the three choices.
    return -1;
}
std::optional<QString> LenientDialogs::input(const QString&, const QString& prompt, const QString&) {
    shown << "giriş: " + prompt;
    // Queued answers are used first-in, first-out; once they run out, every prompt is cancelled.
    if (!inputAnswers.isEmpty()) return inputAnswers.takeFirst();
    return std::nullopt;
}
std::optional<QString> LenientDialogs::password(const QString&, const QString& prompt, const QString&) {
    shown << "şifre: " + prompt;
    // Without a passwordFor function every password prompt is cancelled.
    return passwordFor ? passwordFor(prompt) : std::nullopt;
}
std::optional<QDate> LenientDialogs::date(const QString&, const QString& prompt, const QDate&) {
    shown << "tarih: " + prompt;
    return std::nullopt;
}
QString LenientDialogs::openFile(const QString&, const QString&, const QString&) {
    shown << "dosya aç";
    return {};
}
QString LenientDialogs::saveFile(const QString&, const QString&, const QString&, const QString&) {
    shown << "dosya kaydet";
    return {};
}

// ---------------------------------------------------------------- fields

QString fieldName(QWidget* field) {
    // Inside an editable combo box the line edit is Qt's internal child, so the combo box's own
    // name is used instead.
    QWidget* named = field;
    if (qobject_cast<QComboBox*>(field->parentWidget())) named = field->parentWidget();
    // Names starting with "qt_" belong to Qt's internal widgets and would mean nothing in a
    // report.
    if (!named->objectName().isEmpty() && !named->objectName().startsWith("qt_")) return named->objectName();
    QString path = QString::fromLatin1(named->metaObject()->className());
    // Falls back to the class plus the nearest named ancestor, for example "QLineEdit in panel1",
    // or the bare class name if no ancestor is named.
    for (QWidget* p = named->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith("qt_"))
            return path + " in " + p->objectName();
    return path;
}

QString textOf(QWidget* field) {
    if (auto* e = qobject_cast<QLineEdit*>(field)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(field)) return m->toPlainText();
    // Any other widget type yields an empty string.
    return {};
}

namespace {

bool editable(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The text part of spin boxes and date edits is no text field.
        for (QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
            if (qobject_cast<QAbstractSpinBox*>(p)) return false;
        // Skips the line edit of a combo box that is not editable.
        if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo && !combo->isEditable())
            return false;
        return !e->isReadOnly();
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return !m->isReadOnly();
    return false;
}

// Shows the page of every tab or stack the widget sits on.
void reveal(QWidget* w, QWidget* screen) {
    // Works from the widget outward, so every nested stack or tab layer between the field and the
    // screen is switched to the page holding it.
    for (QWidget* child = w; child && child != screen; child = child->parentWidget()) {
        QWidget* parent = child->parentWidget();
        auto* stack = qobject_cast<QStackedWidget*>(parent);
        if (!stack) continue;
        // A QTabWidget keeps its pages in an inner QStackedWidget; switching through the tab
        // widget also moves the visible tab.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

// The column size a data-aware edit is bound to (0: not a text column).
int columnSize(QWidget* w) {
    auto* e = qobject_cast<data::DBEdit*>(w);
    if (!e) return 0;
    ib::Field* f = e->link()->field();
    // Only string columns report a size. A non-data-aware edit, an unbound link or any other type
    // gives 0, which typeInto treats as "no limit".
    return f && f->type() == ib::DataType::String ? f->size() : 0;
}

QByteArray digest(const QList<QVariantList>& rows) {
    QStringList lines;
    for (const QVariantList& r : rows) {
        QStringList cells;
        // Nulls get a marker of their own, so a null cell and an empty string hash differently.
        for (const QVariant& v : r)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        lines << cells.join(QChar(0x1f));
    }
    // Sorting makes the digest independent of the order the engine returns rows in.
    lines.sort();
    // Result looks like "2:" followed by 40 hex digits. The row count in front shows at a glance
    // whether rows were added or removed.
    return QByteArray::number(rows.size()) + ':' +
           QCryptographicHash::hash(lines.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha1).toHex();
}

} // namespace

QList<QWidget*> HostileEnv::fieldsOf(QWidget* screen) {
    QList<QWidget*> out;
    // The result follows findChildren's order. sweep depends on it staying the same after a
    // reopen, since it finds field i again by its index.
    for (QWidget* w : screen->findChildren<QWidget*>())
        if (editable(w)) out << w;
    return out;
}

// ---------------------------------------------------------------- the bench

HostileEnv::HostileEnv() {
    // The printers live in the environment's folder and must exist before the login starts the
    // program.
    printers = std::make_unique<TestPrinters>(env.folder());
    started = env.startAs();
    app::registerScreens();
    // The login leaves the version mark in FIRMABILGI for the next commit;
    // made durable here, it is not taken for a change of the first screen.
    if (started) dm1->commit();
    // The bench answers gates itself: the access code and the report password.
    dialogs.passwordFor = [](const QString& prompt) -> std::optional<QString> {
        if (!Form3) return std::nullopt;
        // Prompts mentioning "Developer" get the access code and all others the report password,
        // both as decimal text. With no main window every prompt is cancelled.
        return QString::number(prompt.contains("Developer") ? Form3->ozelsifre : Form3->raporsifre);
    };
    // Every modal dialog a screen runs is recorded by class name and rejected at once, so no test
    // blocks on a modal event loop.
    oldRunner_ = ui::setModalRunner([this](QDialog& d) {
        modalsRun << QString::fromLatin1(d.metaObject()->className());
        return int(QDialog::Rejected);
    });
    // Windows already open after login; the destructor leaves these alone.
    baseline_ = windowsNow();
}

HostileEnv::~HostileEnv() {
    ui::setModalRunner(oldRunner_);
    // Deletes the screens inside the MDI frames but keeps the frame windows themselves.
    if (Form3)
        for (QMdiSubWindow* s : Form3->mdiArea()->subWindowList())
            delete s->widget();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Form3 && !baseline_.contains(w)) w->close();
    // Windows closed with deleteLater are destroyed only by this flush, before clearProvided runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::clearProvided();
}

void HostileEnv::seedRows() {
    // Names with quotes, wildcards and Turkish letters, so a search that
    // treats them as SQL or as patterns finds the wrong rows or fails.
    env.db.exec(
        "insert into URUNLER (UID, UBARKOD, UAD, UBIRIM, USONALFIYAT, USONSATFIY, UDEPOALTSINIR, "
        "UDEPOUSTSINIR, UAKPAS, UKDVMATRAH, UFIRMA) values (gen_id(GEN_URUNLER_ID, 1), '8690000000011', "
        "'ŞEKER %50 ''TOZ''', 'ADET', 8, 10, 2, 50, 'A', 20, 'ÇİĞDEM GIDA')");
    // In SQL a doubled quote stands for one literal quote, so the stored names contain real
    // apostrophes.
    env.db.exec("insert into URUNLER (UID, UBARKOD, UAD, UBIRIM, USONALFIYAT, USONSATFIY, UDEPOALTSINIR, "
                "UDEPOUSTSINIR, UAKPAS, UKDVMATRAH) values (gen_id(GEN_URUNLER_ID, 1), '8690000000028', "
                "'IĞDIR KAYISI_1', 'KG', 40, 55, 2, 50, 'A', 10)");
    env.db.exec("insert into CARI (CID, CTIP, CFIRMAADI, CADI, CSOYADI) values (gen_id(GEN_CARI_ID, 1), "
                "'MÜŞTERİ', 'ÇİĞDEM GIDA %10', 'ŞÜKRÜ', 'O''NEİL')");
}

QSet<QWidget*> HostileEnv::windowsNow() const {
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) out << w;
    // Screens inside the main window are counted as their content widget, not the QMdiSubWindow
    // frame, which matches what screenOf and open return.
    if (Form3)
        for (QMdiSubWindow* s : Form3->mdiArea()->subWindowList())
            if (s->widget()) out << s->widget();
    return out;
}

QWidget* HostileEnv::screenOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        // A widget whose parent is an MDI frame is the screen itself. Stopping there keeps the
        // frame and main window out.
        if (qobject_cast<QMdiSubWindow*>(p->parentWidget())) return p;
        if (p->isWindow()) return p;
    }
    // Reached only when w is null.
    return nullptr;
}

QWidget* HostileEnv::open(const QString& entry) {
    const QSet<QWidget*> before = windowsNow();
    Form3->openEntry(entry);
    // The entry may create its window through posted events, so these are processed before looking
    // for it.
    QCoreApplication::processEvents();
    for (QWidget* w : windowsNow())
        if (!before.contains(w) && w != Form3) {
            settle(w, before);
            return w;
        }
    return nullptr;
}

void HostileEnv::settle(QWidget* screen, const QSet<QWidget*>& keep) {
    QPointer<QWidget> s(screen);
    // Bounded at 300 rounds of at least 10 ms each, so a screen that never re-enables gives up
    // after roughly three seconds or more.
    for (int i = 0; i < 300; ++i) {
        QCoreApplication::processEvents();
        // A window the input opened (the product finder, a list) is closed
        // again; the screen waits for it disabled. The progress list of a
        // running select stays.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !keep.contains(w) && w != Form3 && w != s && !w->inherits("TWaitForm") &&
                !qobject_cast<QMdiSubWindow*>(w))
                w->close();
        // Stops as soon as the screen is destroyed or enabled again. The closing pass above still
        // runs once even then.
        if (!s || s->isEnabled()) break;
        QTest::qWait(10);
    }
    // Lets windows closed above with deleteLater actually be destroyed before the next input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList HostileEnv::typeInto(QWidget* field, const QString& text, const QString& label, bool* reached) {
    QStringList found;
    if (reached) *reached = false;
    // Guarded pointers, because Enter or Tab can destroy the field or its whole screen.
    QPointer<QWidget> f(field);
    QPointer<QWidget> screen(screenOf(field));
    const QSet<QWidget*> windowsBefore = windowsNow();
    const int shownBefore = int(dialogs.shown.size());
    // Revealing comes first: a field on a hidden tab page would otherwise fail the visibility
    // check and be skipped.
    if (screen) reveal(field, screen);
    if (!field->isVisibleTo(field->window()) || !field->isEnabled()) {
        if (qEnvironmentVariableIsSet("HOSTILE_DEBUG")) qWarning("skipped %s", qPrintable(label));
        return found;
    }
    if (!focusThroughWindow(field)) return found;
    if (reached) *reached = true;
    // Selecting all makes the typed text replace the previous input rather than append to it.
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
    if (auto* m = qobject_cast<QPlainTextEdit*>(field)) m->selectAll();
    // One key event with the whole text: the line edit inserts it as typed
    // (through the capitals filter, cut at its maximum length).
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    // The event has key code 0 and carries the whole text, so the widget takes it as a single
    // typed insertion.
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
    if (f) {
        const int size = columnSize(field);
        // Compares the shown length with the bound column's size. For example, a 10 000-character
        // text kept whole in a 40-character column gives one finding.
        if (size > 0 && textOf(field).size() > size)
            found << QStringLiteral("%1: holds %2 characters, its column %3")
                         .arg(label)
                         .arg(textOf(field).size())
                         .arg(size);
    }
    // Enter only goes to a field that still has focus; a dialog or a closed screen may have taken
    // it.
    if (f && f->hasFocus()) keyThroughWindow(f, Qt::Key_Return);
    settle(screen, windowsBefore);
    if (f && f->isVisible() && f->hasFocus()) keyThroughWindow(f, Qt::Key_Tab);
    settle(screen, windowsBefore);
    // Looks only at dialogs recorded during this input. The length checked includes the "kind: "
    // prefix.
    for (int i = shownBefore; i < dialogs.shown.size(); ++i) {
        if (isEngineText(dialogs.shown[i])) found << label + ": " + dialogs.shown[i].left(300);
        // A message that repeats a long input back is no message to read.
        if (dialogs.shown[i].size() > 300)
            found << QStringLiteral("%1: a message of %2 characters: %3")
                         .arg(label)
                         .arg(dialogs.shown[i].size())
                         .arg(dialogs.shown[i].left(80));
    }
    return found;
}

void HostileEnv::closeScreen(QWidget* screen) {
    if (!screen) return;
    QPointer<QWidget> s(screen);
    // A screen inside the main window is closed through its MDI frame, so the frame goes too.
    QWidget* holder = qobject_cast<QMdiSubWindow*>(screen->parentWidget()) ? screen->parentWidget() : screen;
    holder->close();
    // close() may already have destroyed the screen; the guarded pointer prevents deleting it
    // twice.
    if (s) delete holder;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Sweep HostileEnv::sweep(const std::function<QWidget*()>& openScreen, const QString& screenName,
                        const QStringList& skip) {
    Sweep s;
    QPointer<QWidget> screen(openScreen());
    if (!screen) {
        s.findings << screenName + ": the screen did not open";
        return s;
    }
    bool fresh = true; // nothing typed since the screen opened
    // The field count is taken once from the first opening; a later opening with fewer fields
    // stops at the missing index.
    const int count = int(fieldsOf(screen).size());
    // A field is found again by its place among the screen's fields: an
    // input may leave the screen in a state where a field is disabled (a
    // search that found nothing), and the screen is then opened afresh.
    for (int i = 0; i < count; ++i) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!screen) {
                // Reopens after the previous attempt closed the screen, or after an input
                // destroyed it.
                screen = openScreen();
                fresh = true;
            }
            if (!screen) break;
            const QList<QWidget*> fields = fieldsOf(screen);
            if (i >= fields.size()) break;
            QPointer<QWidget> f(fields.at(i));
            const QString name = fieldName(f);
            if (skip.contains(name)) break;
            int typedHere = 0;
            for (const Text& t : texts()) {
                if (!f || !screen) break;
                bool typed = false;
                s.findings << typeInto(f, t.text, screenName + " / " + name + " / " + t.name, &typed);
                // A field that could not take focus ends this attempt; the remaining texts are not
                // tried on it.
                if (!typed) break;
                ++typedHere;
                fresh = false;
            }
            s.typed += typedHere;
            // Fully covered: all 12 texts went in, or some did before the field itself was
            // destroyed.
            if (typedHere == int(texts().size()) || (typedHere > 0 && !f)) {
                ++s.fields;
                s.names << name;
                break;
            }
            // Partly covered: for example, 5 texts typed and then the field was disabled. It is
            // counted and reported as "only 5 texts reached the field", not retried.
            if (typedHere > 0) {
                ++s.fields;
                s.names << name;
                s.findings << QStringLiteral("%1 / %2: only %3 texts reached the field")
                                  .arg(screenName, name)
                                  .arg(typedHere);
                break;
            }
            if (fresh) break; // hidden or disabled as the screen opens: no field for the user
            // Nothing reached the field, but earlier inputs touched the screen. The screen is
            // closed so the second attempt starts from a fresh one.
            closeScreen(screen);
        }
    }
    closeScreen(screen);
    return s;
}

Snapshot HostileEnv::snapshot() {
    Snapshot out;
    // Only user tables (system flag 0) that are not views. trim removes the blank padding the
    // engine stores in relation names.
    const auto tables = env.db.rows(QStringLiteral(
        "select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
        "and rdb$view_blr is null order by 1"));
    for (const QVariantList& t : tables) {
        const QString name = t.value(0).toString();
        // The audit log is left out, because it may gain rows for actions that change nothing
        // else.
        if (name == QLatin1String("ISLEM_LOG")) continue;
        out.insert(name, digest(env.db.rows(QStringLiteral("select * from ") + name)));
    }
    return out;
}

QStringList HostileEnv::changedTables(const Snapshot& before) {
    const Snapshot now = snapshot();
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (before.value(it.key()) != it.value()) changed << it.key();
    return changed;
}

} // namespace hostile
