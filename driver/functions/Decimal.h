// Exact decimal numbers for CURRENCY and DECIMAL values and for the driver's
// arithmetic, and locale-independent number texts (the driver runs inside
// clients that may set a locale with a decimal comma): storage's, shared with
// the database tool (ExactDecimal.h, NumberText.h), named here as the
// driver's functions use them.
#pragma once

#include "ExactDecimal.h"
#include "NumberText.h"

namespace mdblite {

using rackbook::storage::addDecimals;
using rackbook::storage::asAccessDecimal;
using rackbook::storage::asCurrency;
using rackbook::storage::compareDecimals;
using rackbook::storage::Decimal;
using rackbook::storage::DecimalDigits;
using rackbook::storage::divideDecimals;
using rackbook::storage::doubleText;
using rackbook::storage::multiplyDecimals;
using rackbook::storage::readDouble;
using rackbook::storage::subtractDecimals;

} // namespace mdblite
