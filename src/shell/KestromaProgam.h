#pragma once
// The product's program object: its identity on top of the shared program object.
#include "QuendrixProgam.h"

namespace zq {

class TKestromaProgam : public TQuendrixProgam
{
public:
    QString GetRegistryKey() override { return QStringLiteral("SOFTWARE\\Quendrix\\zq\\10"); }
    QString GetVersion() override { return QStringLiteral("10.39"); }
    QString className() const override { return QStringLiteral("TKestromaProgam"); }
};

} // namespace zq
