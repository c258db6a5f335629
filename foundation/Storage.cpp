#include "foundation/Storage.h"

#include "platform/app/HooksGraphiques.h"

#include "platform/vcl/BoiteMessage.h"

#include <cstdio>

namespace orv {

void TStringBuffer::adln()
{
    const QString ligne = fBuffer;
    fBuffer.clear();
    flush(ligne);
}

void TStringBuffer::FlushRestant()
{
    if (fBuffer.isEmpty())
        return;
    const QString reste = fBuffer;
    fBuffer.clear();
    try {
        flush(reste);
    } catch (...) {
        // A sink going away has nowhere left to tell that its last line failed.
    }
}

void TDebugStorage::flush(const QString& aStr)
{
    std::fprintf(stderr, "%s\n", aStr.toUtf8().constData());
}

void TMemoStorage::flush(const QString& aStr)
{
    // The view belongs to the graphical layer, absent from the service.
    if (!FMemo || !HooksGraphiques().AjouterAuMemo)
        return;
    HooksGraphiques().AjouterAuMemo(FMemo, aStr);
}

void TDialogStorage::flush(const QString& aStr)
{
    TypeBoiteMessage boite;
    boite.Titre = QStringLiteral("Debug log");
    boite.Texte = aStr;
    boite.Icone = TypeIconeBoite::Information;
    boite.Boutons = {TypeBoutonBoite{}};
    AfficherBoiteMessage(boite);
}

void TUTF8StreamStorage::ad(const QString& aStr)
{
    if (aStr.isEmpty())
        return;
    FStream->WriteBuffer(aStr.toUtf8());
}

TDbgStorage::TDbgStorage()
    : TDualStorage(nullptr, std::make_unique<TNilStorage>()), FMemStream(std::make_unique<TMemoryStream>())
{
    FStorage1 = std::make_unique<TMemStreamStorage>(FMemStream.get());
}

TDbgStorage::~TDbgStorage()
{
    // The sinks go before the stream the first one writes to.
    FStorage2.reset();
    FStorage1.reset();
}

void TDbgStorage::adln()
{
    if (!FLineEnd.isEmpty()) {
        const QString fin = FLineEnd;
        FLineEnd.clear();
        TDualStorage::ad(fin);
    }
    TDualStorage::adln();
}

} // namespace orv
