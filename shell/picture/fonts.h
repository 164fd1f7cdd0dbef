// The program's text font.
#pragma once

namespace shell {

// "Arial" where the machine has it, Liberation Sans (the same metrics) where
// not. Qt takes a family's substitute only when the family itself is missing,
// so this holds without asking the font list (which Qt reads whole at the
// first question).
void useArialOrItsSubstitute();

} // namespace shell
