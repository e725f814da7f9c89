#pragma once
// What the table storage loads besides the tables when it starts.

#include <QMetaType>

namespace kelo {

struct DatabaseConfig {
    bool loadSplashScreenLogo = false;
    bool loadEulaVersion = false;
};

} // namespace kelo

Q_DECLARE_METATYPE(kelo::DatabaseConfig)
Q_DECLARE_TYPEINFO(kelo::DatabaseConfig, Q_PRIMITIVE_TYPE);
