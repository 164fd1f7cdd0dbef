// The purchase screen TForm9 as the product finder's caller "al".
#pragma once

namespace sales {

// Sets TForm9::openFinder: the finder opens for the purchase screen on its
// words or barcode selection; a pick appends a purchase line (a product
// already on the invoice is asked about; No keeps the finder open), enables
// the screen, empties its name, barcode and quantity boxes and focuses the
// quantity box.
void registerPurchaseFinder();

} // namespace sales
