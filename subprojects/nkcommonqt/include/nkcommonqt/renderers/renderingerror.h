#pragma once
// A document that cannot be rendered as given: an image whose data declare
// more pixels than a page can use.

#include <nkcore/nkexception.h>

namespace nkcommonqt::renderers {

class RenderingError : public NKexception {
public:
    using NKexception::NKexception;
    ~RenderingError() override;
};

} // namespace nkcommonqt::renderers
