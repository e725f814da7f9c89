#include <nkqtbase/templatemetaobject.h>

namespace nkqtbase::detail {

const uint classNameOnlyMetaData[15] = {
    8, // revision (moc of Qt 5.15)
    0, // class name: string 0
    0, 0, // class infos
    0, 0, // methods
    0, 0, // properties
    0, 0, // enums and sets
    0, 0, // constructors
    0, // flags
    0, // signals
    0, // end
};

void classNameOnlyStaticMetacall(QObject*, QMetaObject::Call, int, void**) { }

} // namespace nkqtbase::detail
