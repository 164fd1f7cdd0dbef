/*
 * Data-aware edit controls that show one field of an ib::Query's current record and write the
 * user's changes back into it. Each control owns a FieldLink, which listens to the dataset's
 * reset, current-record, row, state and destroyed signals and calls the control's refresh callback
 * to show the value again. User input goes through FieldLink::write, which switches a browsing
 * dataset into Edit before setting the field, and whose writing_ counter keeps those same signals
 * from refreshing the control mid-typing. Controls whose own change signals also fire on
 * programmatic updates count showing_ around showValue so those updates are not taken as user
 * edits.
 */
#include "platform/data/db_edits.h"
#include "common/db_error.h"
#include "platform/data/value_kinds.h"

#include "common/capitals.h"
#include "common/db_error.h"
#include "common/trformat.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace data {

namespace {

// Null or invalid values show empty text; numbers and dates get the TrFormat notation, everything
// else its plain string form.
QString plainText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    if (os::isNumberValue(v)) return TrFormat::floatToStr(v.toDouble());
    switch (v.typeId()) {
    case QMetaType::QDate:
        return TrFormat::date(v.toDate());
    case QMetaType::QTime:
        return TrFormat::time(v.toTime());
    case QMetaType::QDateTime:
        return TrFormat::dateTime(v.toDateTime());
    default:
        return v.toString();
    }
}

} // namespace

// ---- FieldLink ------------------------------------------------------------

FieldLink::FieldLink(QWidget* control) : QObject(control), control_(control) {}

void FieldLink::bind(ib::Query* dataSet, const QString& field) {
    // Drops the previous binding's connections so a rebound control is no longer driven by the old
    // dataset.
    for (const auto& c : links_) disconnect(c);
    links_.clear();
    ds_ = dataSet;
    field_ = field;
    if (dataSet) {
        links_ << connect(dataSet, &ib::Query::reset, this, &FieldLink::changed);
        links_ << connect(dataSet, &ib::Query::currentChanged, this, &FieldLink::changed);
        links_ << connect(dataSet, &ib::Query::rowChanged, this, [this](int row) {
            // Only a change of the current record concerns this control; the row index counts from
            // 0 while recNo() is compared as counting from 1.
            if (ds_ && row == ds_->recNo() - 1) changed();
        });
        links_ << connect(dataSet, &ib::Query::stateChanged, this, &FieldLink::changed);
        links_ << connect(dataSet, &QObject::destroyed, this, [this] {
            // The connections end with the dataset; the list is emptied and the control refreshed
            // once more.
            links_.clear();
            changed();
        });
    }
    // Shows the new binding's value at once, without waiting for a dataset signal.
    changed();
}

void FieldLink::changed() {
    // Setting the field raises dataset signals; refreshing then would rewrite the text the user is
    // still typing, so refresh waits until no write is in progress.
    if (writing_ == 0 && refresh) refresh();
}

ib::Field* FieldLink::field() const {
    // Looked up by name on every call; null when unbound, closed or given no field name.
    if (!ds_ || !ds_->active() || field_.isEmpty()) return nullptr;
    return ds_->findField(field_);
}

QVariant FieldLink::value() const {
    ib::Field* f = field();
    if (!f) return {};
    // An empty dataset has no current record.
    if (ds_->isEmpty() && ds_->state() == ib::DataSetState::Browse) return {};
    return f->value();
}

bool FieldLink::canWrite() const {
    ib::Field* f = field();
    // Both the field and the dataset must allow changes.
    return f && !f->readOnly && ds_->canModify();
}

bool FieldLink::write(const QVariant& value) {
    if (!canWrite()) return false;
    ++writing_;
    bool ok = true;
    try {
        // Only Browse is switched to Edit; a record already in Insert or Edit keeps its state.
        if (ds_->state() == ib::DataSetState::Browse) ds_->edit();
        if (ib::Field* f = field())
            f->setValue(value);
        else
            ok = false;
    } catch (const ib::Error& e) {
        ok = false;
        emit writeFailed(ui::dbErrorText(e));
    } catch (const std::exception& e) {
        ok = false;
        emit writeFailed(QString::fromLocal8Bit(e.what()));
    }
    --writing_;
    // On success the control already shows what was written; after a failure it is refreshed to
    // the field's real value, because refreshes were held back during the write.
    if (!ok) changed();
    return ok;
}

void FieldLink::postIfEditing() {
    // Does nothing unless a record is being edited or inserted; only ib::Error is turned into
    // writeFailed, other exceptions from post leave this method.
    if (!ds_ || (ds_->state() != ib::DataSetState::Edit && ds_->state() != ib::DataSetState::Insert)) return;
    try {
        ds_->post();
    } catch (const ib::Error& e) {
        emit writeFailed(ui::dbErrorText(e));
    }
}

// ---- DBEdit ---------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), link_(new FieldLink(this)) {
    // The link calls this on every dataset change that may alter the value.
    link_->refresh = [this] { showValue(); };
    // textEdited fires for user typing only, not for setText, so showValue's own updates are never
    // written back.
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
}

void DBEdit::bind(ib::Query* dataSet, const QString& field) { link_->bind(dataSet, field); }

void DBEdit::setDisplayFormat(const QString& f) {
    displayFormat_ = f;
    showValue();
}

void DBEdit::setFieldMaxLength(int n) {
    maxLength_ = n;
    showValue();
}

void DBEdit::showValue() {
    const QVariant v = link_->value();
    if (ib::Field* f = link_->field()) {
        // An explicit positive length wins; the default -1 takes a String field's size (size 30
        // gives 30); 0 leaves the line edit's length as it is.
        if (maxLength_ > 0) setMaxLength(maxLength_);
        else if (maxLength_ < 0 && f->type() == ib::DataType::String && f->size() > 0) setMaxLength(f->size());
    }
    // The display format applies only while unfocused, so editing works on plain text; setText
    // only when the text differs keeps the cursor in place.
    const QString text = !hasFocus() && !displayFormat_.isEmpty() ? TrFormat::display(displayFormat_, v) : plainText(v);
    if (text != this->text()) setText(text);
}

void DBEdit::userEdited(const QString& typed) {
    QString text = charCase_ == CharCase::Upper ? caps::upperTyped(this, typed) : typed;
    if (digitsOnly_) text.removeIf([](QChar c) { return !c.isDigit(); });
    ib::Field* f = link_->field();
    if (!f) return;
    // While the text is no number yet, nothing is written and the field keeps its last valid
    // number; blank text writes null.
    if (isNumericType(f->type())) {
        if (text.trimmed().isEmpty()) {
            link_->write(QVariant());
        } else if (const auto n = TrFormat::tryParseNumber(text)) {
            link_->write(*n);
        }
        return;
    }
    // Date and Timestamp fields are both written as a QDate.
    if (f->type() == ib::DataType::Date || f->type() == ib::DataType::Timestamp) {
        if (text.trimmed().isEmpty()) link_->write(QVariant());
        else if (const QDate d = TrFormat::parseDate(text); d.isValid()) link_->write(d);
        return;
    }
    if (emptyIsNull_ && text.trimmed().isEmpty()) {
        if (!link_->write(QVariant())) showValue();
        return;
    }
    // A refused write puts the field's value back into the box.
    if (!link_->write(text)) showValue();
}

void DBEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Replaces the formatted text with the plain value for editing.
    if (!displayFormat_.isEmpty()) showValue();
}

void DBEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Reformats the value now that the box has no focus, then posts if asked to.
    showValue();
    if (postOnExit_) link_->postIfEditing();
}

void DBEdit::keyPressEvent(QKeyEvent* e) {
    // What the key brings: its text, or the clipboard's for a paste.
    QString incoming;
    if (e->matches(QKeySequence::Paste))
        incoming = QGuiApplication::clipboard()->text();
    else if (!(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        incoming = e->text();
    // Measured before the key is handled: free characters are the maximum minus the text the
    // selection will not replace. Max 10, text of 8 with 2 selected gives room 4; pasting 6
    // characters warns.
    const qsizetype room = maxLength() - (text().size() - selectedText().size());
    QLineEdit::keyPressEvent(e);
    // The line edit takes what fits; the user learns that the rest was left out.
    if (!isReadOnly() && maxLength() < 32767 && !incoming.isEmpty() && incoming.at(0).isPrint() &&
        incoming.size() > room)
        ui::dialogs().balloon(
            ui::appTitle(),
            QStringLiteral("Bu alana en fazla %1 karakter yazılabilir; fazlası alınmadı.").arg(maxLength()));
}

// ---- DBNumberEdit -----------------------------------------------------------

DBNumberEdit::DBNumberEdit(QWidget* parent) : QLineEdit(parent), link_(new FieldLink(this)) {
    // Numbers stand right-aligned.
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    link_->refresh = [this] { showValue(); };
    connect(this, &QLineEdit::textEdited, this, &DBNumberEdit::userEdited);
}

void DBNumberEdit::bind(ib::Query* dataSet, const QString& field) { link_->bind(dataSet, field); }

void DBNumberEdit::setDisplayFormat(const QString& f) {
    displayFormat_ = f;
    showValue();
}

std::optional<double> DBNumberEdit::parsed(const QString& text) const {
    auto n = TrFormat::tryParseNumber(text);
    // Unparsable or out-of-range text gives no value; rounding comes after the range check, so
    // with 0 decimals -2.5 becomes -3.
    if (!n || *n < min_ || *n > max_) return std::nullopt;
    if (decimals_ >= 0) n = TrFormat::roundHalfAwayFromZero(*n, decimals_);
    return n;
}

// Empty text counts as valid because it stores null.
bool DBNumberEdit::isValid() const { return text().trimmed().isEmpty() || parsed(text()).has_value(); }

void DBNumberEdit::showValue() {
    const QVariant v = link_->value();
    const QString t = !hasFocus() && !displayFormat_.isEmpty() ? TrFormat::display(displayFormat_, v) : plainText(v);
    if (t != text()) setText(t);
}

void DBNumberEdit::userEdited(const QString& text) {
    // Like DBEdit's numeric branch, but text outside the range is not written either.
    if (text.trimmed().isEmpty()) {
        link_->write(QVariant());
    } else if (const auto n = parsed(text)) {
        link_->write(*n);
    }
}

void DBNumberEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    showValue();
    // The value shown is typed over, not added to (a click selects it too,
    // once its press has placed the cursor).
    selectAll();
    // The timer reselects after the mouse press has placed the cursor; the QPointer and focus
    // checks skip it if the box is gone or has lost the focus by then.
    if (e->reason() == Qt::MouseFocusReason) {
        QPointer<DBNumberEdit> later(this);
        QTimer::singleShot(0, this, [later] {
            if (later && later->hasFocus()) later->selectAll();
        });
    }
}

void DBNumberEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Text that is no number goes back to the field's value.
    if (!isValid()) emit invalidInput(TrFormat::numberError(text()));
    showValue();
    if (postOnExit_) link_->postIfEditing();
}

// ---- DBComboBox -------------------------------------------------------------

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), link_(new FieldLink(this)) {
    link_->refresh = [this] { showValue(); };
    // currentTextChanged also fires on setCurrentIndex and setEditText from showValue; showing_
    // filters those out.
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!showing_) userChanged(t);
    });
}

void DBComboBox::bind(ib::Query* dataSet, const QString& field) { link_->bind(dataSet, field); }

void DBComboBox::showValue() {
    ++showing_;
    const QString v = plainText(link_->value());
    // Exact, case-sensitive match; an editable box shows a value that is not in its list as text,
    // a non-editable one selects nothing.
    const int i = findText(v, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i >= 0)
        setCurrentIndex(i);
    else if (isEditable())
        setEditText(v);
    else
        setCurrentIndex(-1);
    --showing_;
}

void DBComboBox::userChanged(const QString& typed) {
    QString text = typed;
    // Upper-cases through the line edit only when the box is editable.
    if (charCase_ == DBEdit::CharCase::Upper && isEditable() && lineEdit()) text = caps::upperTyped(lineEdit(), typed);
    if (!link_->write(text)) showValue();
}

// ---- DBDateEdit -------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget* parent) : QDateEdit(parent), link_(new FieldLink(this)) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    // The minimum date stands for an empty field; the special value text shows it as a blank.
    setMinimumDate(QDate(1899, 12, 30));
    setSpecialValueText(QStringLiteral(" "));
    link_->refresh = [this] { showValue(); };
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (showing_) return;
        // Writing the minimum date stores null; a refused write restores the field's date.
        if (!link_->write(d == minimumDate() ? QVariant() : QVariant(d))) showValue();
    });
}

void DBDateEdit::bind(ib::Query* dataSet, const QString& field) { link_->bind(dataSet, field); }

void DBDateEdit::keyPressEvent(QKeyEvent* e) {
    // Only a bare Delete empties; setDate then raises dateChanged, which writes null.
    if (emptyAllowed_ && e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
        // Delete empties the date (the field becomes null).
        if (!isNull()) setDate(minimumDate());
        e->accept();
        return;
    }
    if (isNull() && !e->text().isEmpty() && e->text().at(0).isDigit()) {
        // An empty date is typed from its first section on: the digits fill
        // today's date section by section, as they do a date shown.
        setDate(os::clock().today());
        // Puts the cursor on the first section so the typed digits overwrite it first.
        setCurrentSection(sectionAt(0));
        setSelectedSection(sectionAt(0));
    }
    QDateEdit::keyPressEvent(e);
}

void DBDateEdit::mousePressEvent(QMouseEvent* e) {
    QDateEdit::mousePressEvent(e);
    // The calendar of an empty date opens on this month, not on the date
    // that stands for empty.
    if (isNull() && calendarPopup() && calendarWidget() && calendarWidget()->isVisible()) {
        const QDate today = os::clock().today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

void DBDateEdit::showValue() {
    ++showing_;
    const QVariant v = link_->value();
    // A Timestamp value keeps only its date; null or invalid shows the blank minimum date.
    QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    setDate(d.isValid() ? d : minimumDate());
    --showing_;
}

// ---- DBCheckBox -------------------------------------------------------------

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), link_(new FieldLink(this)) {
    link_->refresh = [this] { showValue(); };
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (showing_) return;
        ib::Field* f = link_->field();
        // Boolean fields get true or false; other fields get the checked or unchecked text, "E" or
        // "H" unless setValues changed them.
        const QVariant v = f && f->type() == ib::DataType::Boolean ? QVariant(on) : QVariant(on ? checked_ : unchecked_);
        if (!link_->write(v)) showValue();
    });
}

void DBCheckBox::bind(ib::Query* dataSet, const QString& field) { link_->bind(dataSet, field); }

void DBCheckBox::setValues(const QString& checked, const QString& unchecked) {
    checked_ = checked;
    unchecked_ = unchecked;
    showValue();
}

void DBCheckBox::showValue() {
    ++showing_;
    const QVariant v = link_->value();
    ib::Field* f = link_->field();
    bool on = false;
    if (f && f->type() == ib::DataType::Boolean)
        on = v.toBool();
    else
        on = !v.isNull() && v.toString().trimmed().compare(checked_, Qt::CaseInsensitive) == 0;
    setChecked(on);
    --showing_;
}

// ---- DBMemo -----------------------------------------------------------------

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), link_(new FieldLink(this)) {
    link_->refresh = [this] { showValue(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_) return;
        // The whole text is written on every change, so a post always sees the latest input.
        if (!link_->write(toPlainText())) showValue();
    });
}

void DBMemo::bind(ib::Query* dataSet, const QString& field) { link_->bind(dataSet, field); }

void DBMemo::showValue() {
    const QString t = plainText(link_->value());
    // Skipping identical text keeps the cursor and undo history of the memo being edited.
    if (t == toPlainText()) return;
    ++showing_;
    setPlainText(t);
    --showing_;
}

void DBMemo::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    // Posts only when postOnExit is set; the text was already written while typing.
    if (postOnExit_) link_->postIfEditing();
}

// ---- DBText -----------------------------------------------------------------

DBText::DBText(QWidget* parent) : QLabel(parent), link_(new FieldLink(this)) {
    link_->refresh = [this] { showValue(); };
}

void DBText::bind(ib::Query* dataSet, const QString& field) { link_->bind(dataSet, field); }

void DBText::setDisplayFormat(const QString& f) {
    displayFormat_ = f;
    // Clearing shown_ forces the new format onto an unchanged value.
    shown_ = false;
    showValue();
}

void DBText::showValue() {
    // Every change of the record comes here; the text is formatted again
    // only when the value is another.
    const QVariant v = link_->value();
    // Requiring the same type too means a value that changes type is formatted again even when it
    // compares equal.
    if (shown_ && v.typeId() == shownValue_.typeId() && v == shownValue_) return;
    shown_ = true;
    shownValue_ = v;
    setText(TrFormat::display(displayFormat_, v));
}

} // namespace data
