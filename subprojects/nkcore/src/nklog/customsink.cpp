#include <nkcore/nklog/customsink.h>

// Anchors the type information of the receiver interface here.
nklog::CustomSink::~CustomSink() = default;
