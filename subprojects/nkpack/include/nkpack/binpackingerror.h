#pragma once

#include <nkcore/nkexception.h>

namespace kelo::cam::nest3 {

// An instance the packer refuses or an inconsistency found while packing.
class BinPackingErrorException : public NKexception {
public:
    using NKexception::NKexception;
    ~BinPackingErrorException() override;
};

} // namespace kelo::cam::nest3
