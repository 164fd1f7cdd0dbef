// The one way a screen runs a business step and meets its failure. A step
// that throws is abandoned: a database error (ib::Error) is logged with the
// place it was raised and shown once, in Turkish, through showDbError
// (common/db_error.h); any other exception is logged with the place of the
// runStep call and shown as "İşlem yapılamadı."; a step that stopped on
// purpose after telling the user why (ui::abandonStep(), or an ib::Error
// without a text from inside a post) shows and logs nothing more. No screen writes its own catch block for
// this.
//
//   if (!ui::runStep([&] { queries::closeSale(s, satid); })) return;
//
//   const std::optional<qint64> uid = ui::runStepValue([&] { return queries::newProduct(s, code); });
//   if (!uid) return;
//
//   ui::runStep(QStringLiteral("Fiş kaydedilemedi.\n"), [&] { ... }); // a sentence before the error's
#pragma once

#include <QString>

#include "platform/ib/place.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace ui {

// Thrown by a step that stops on purpose once it has told the user why (a
// refusal, a cancelled question): runStep returns false and shows nothing.
struct StepAbandoned {};

// Where a step was run from: the calling file and line (the same value the
// database layer gives an error's place).
using Place = ib::Place;
[[noreturn]] void abandonStep();

namespace detail {
bool runStep(const std::function<void()>& step, const QString& lead, const Place& where);
}

// Runs the step; true when it ran through, false when it failed (the error
// logged and shown) or was abandoned.
template <class F>
bool runStep(F&& step, const Place& where = Place::here()) {
    return detail::runStep(std::function<void()>(std::forward<F>(step)), QString(), where);
}
// The same with a sentence of the screen's own before the error's text.
template <class F>
bool runStep(const QString& lead, F&& step,
             const Place& where = Place::here()) {
    return detail::runStep(std::function<void()>(std::forward<F>(step)), lead, where);
}

// Runs a step that returns a value: the value, or nullopt when the step
// failed or was abandoned (as runStep).
template <class F>
auto runStepValue(F&& step, const Place& where = Place::here())
    -> std::optional<std::decay_t<std::invoke_result_t<F&>>> {
    std::optional<std::decay_t<std::invoke_result_t<F&>>> value;
    detail::runStep([&] { value.emplace(step()); }, QString(), where);
    return value;
}

// "file.cpp:123" of a place: the source file's folder and name, no more.
QString placeText(const Place& where);

} // namespace ui
