// Precompiled once and included before every source of the libraries and programs: the outside
// headers that nearly every source reaches. Only headers of the standard library, Qt and Boost
// belong here: they do not change between builds, so an edit of ours never rebuilds the
// precompiled header, and no source comes to rely on a header of ours that it does not include.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
