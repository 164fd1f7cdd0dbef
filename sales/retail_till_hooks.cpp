// Steps of the till that the payment keys, slips, returns and discounts, the
// till's dialogs, the quick-product panel, the customer display and the
// product finder provide. Until each of them exists its step does nothing
// here (or says why nothing happened); whoever builds one moves its body into
// a file of its own and deletes the stub below.
#include "sales/retail_till.h"

#include "platform/data/dataset_model.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"

