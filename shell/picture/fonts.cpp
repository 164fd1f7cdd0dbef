/*
 * Registers Liberation Sans as Qt's substitute for the Arial family.
 */
#include "shell/picture/fonts.h"

#include <QFont>

namespace shell {

void useArialOrItsSubstitute() {
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

} // namespace shell
