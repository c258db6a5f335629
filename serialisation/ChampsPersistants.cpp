/*
 * Moves the persisted fields of an object through its formatter, in the direction the walk was
 * built with. The simple value types hand Dans a lambda that calls the matching Write or Read
 * operation, and Dans puts a named element around it only when tracing. Compact texts go through
 * the QString overload, while ciphered values, counts and objects choose their path by direction
 * themselves. Outside a trace the names never reach the formatter, so writing and reading must
 * make the same operations in the same order.
 */
#include "serialisation/ChampsPersistants.h"

#include "foundation/MotDePasseChiffre.h"
#include "foundation/TexteCompact.h"

#include "serialisation/Serialisation.h"
#include "serialisation/SerialisationGenerique.h"

namespace orv {

namespace {

// The pair of formatter operations of one value type.
template <class T, int32_t (IFormatterTypesSimples::*Ecrire)(T), int32_t (IFormatterTypesSimples::*Lire)(T&)>
struct TOperations
{
    // Only a reading walk calls Lire; writing and tracing both call Ecrire. The operations are
    // template arguments, so a pair whose signatures do not match T fails to compile.
    static int32_t Transferer(TChampsPersistants& AChamps, T& AValeur)
    {
        IFormatter* f = AChamps.Formateur();
        return AChamps.EnLecture() ? (f->*Lire)(AValeur) : (f->*Ecrire)(AValeur);
    }
};

// Separate from TOperations because a pointer to a member taking const T& does not convert to one
// taking T.
template <class T, int32_t (IFormatterTypesSimples::*Ecrire)(const T&), int32_t (IFormatterTypesSimples::*Lire)(T&)>
struct TOperationsParReference
{
    static int32_t Transferer(TChampsPersistants& AChamps, T& AValeur)
    {
        IFormatter* f = AChamps.Formateur();
        return AChamps.EnLecture() ? (f->*Lire)(AValeur) : (f->*Ecrire)(AValeur);
    }
};

using F = IFormatterTypesSimples;

} // namespace

bool TChampsPersistants::Champ(const QString& ANom, bool& AValeur)
{
    return Dans(ANom, [&] { return TOperations<bool, &F::WriteBoolean, &F::ReadBoolean>::Transferer(*this, AValeur); });
}

bool TChampsPersistants::Champ(const QString& ANom, uint8_t& AValeur)
{
    return Dans(ANom, [&] { return TOperations<uint8_t, &F::WriteByte, &F::ReadByte>::Transferer(*this, AValeur); });
}

bool TChampsPersistants::Champ(const QString& ANom, int16_t& AValeur)
{
    return Dans(ANom,
                [&] { return TOperations<int16_t, &F::WriteSmallInt, &F::ReadSmallInt>::Transferer(*this, AValeur); });
}

bool TChampsPersistants::Champ(const QString& ANom, int32_t& AValeur)
{
    return Dans(ANom,
                [&] { return TOperations<int32_t, &F::WriteLongInt, &F::ReadLongInt>::Transferer(*this, AValeur); });
}

bool TChampsPersistants::Champ(const QString& ANom, uint32_t& AValeur)
{
    return Dans(ANom,
                [&] { return TOperations<uint32_t, &F::WriteCardinal, &F::ReadCardinal>::Transferer(*this, AValeur); });
}

bool TChampsPersistants::Champ(const QString& ANom, int64_t& AValeur)
{
    return Dans(ANom, [&] { return TOperations<int64_t, &F::WriteInt64, &F::ReadInt64>::Transferer(*this, AValeur); });
}

bool TChampsPersistants::Champ(const QString& ANom, double& AValeur)
{
    return Dans(ANom, [&] { return TOperations<double, &F::WriteDouble, &F::ReadDouble>::Transferer(*this, AValeur); });
}

bool TChampsPersistants::Champ(const QString& ANom, TDateTime& AValeur)
{
    return Dans(
        ANom, [&] { return TOperations<TDateTime, &F::WriteDateTime, &F::ReadDateTime>::Transferer(*this, AValeur); });
}

bool TChampsPersistants::Champ(const QString& ANom, QString& AValeur)
{
    return Dans(ANom, [&] {
        return TOperationsParReference<QString, &F::WriteString, &F::ReadString>::Transferer(*this, AValeur);
    });
}

bool TChampsPersistants::Champ(const QString& ANom, TTexteCompact& AValeur)
{
    QString texte = EnLecture() ? QString() : AValeur.Texte();
    if (!Champ(ANom, texte))
        return false;
    // Reached only after a whole transfer, so a short read leaves the field as it was.
    if (EnLecture())
        AValeur = TTexteCompact::Lu(texte);
    return true;
}

bool TChampsPersistants::Champ(const QString& ANom, TGUID& AValeur)
{
    return Dans(
        ANom, [&] { return TOperationsParReference<TGUID, &F::WriteGUID, &F::ReadGUID>::Transferer(*this, AValeur); });
}

bool TChampsPersistants::Champ(const QString& ANom, TValeurChiffreeBase& AValeur)
{
    // Tested first, so that a trace gets the mask text and returns before the ciphered bytes are
    // touched.
    if (EnTrace())
        return Dans(ANom, [&] { return FFormateur->WriteString(TValeurChiffreeBase::TexteTrace()); });
    if (!EnLecture()) {
        bool complet = FFormateur->WriteLongInt(int32_t(AValeur.FValeurChiffree.size())) >= 0;
        // An empty value writes no buffer at all, and the read below skips it likewise: a
        // formatter that prefixes its buffers would otherwise add bytes. The call stands before
        // "&& complet" so that it runs even after a short count.
        if (!AValeur.FValeurChiffree.isEmpty())
            complet = FFormateur->WriteBuffer(AValeur.FValeurChiffree.constData(),
                                              int32_t(AValeur.FValeurChiffree.size())) >= 0 &&
                      complet;
        return FFormateur->WriteCardinal(AValeur.FModeComparaison) >= 0 && complet;
    }
    int32_t taille = 0;
    FFormateur->ReadLongInt(taille);
    // Must come before the allocation below, which takes its size from the stream.
    VerifierNombreLu(FFormateur, taille, 1);
    // Accepts 0, or 4 plus a non-zero multiple of 16: 20 and 36 pass, while 24 leaves (24 - 4) %
    // 16 = 4 and raises.
    if (taille != 0 && (taille < 20 || (taille - 4) % 16 != 0))
        throw EReadError();
    QByteArray valeur(taille, Qt::Uninitialized);
    bool complet = taille == 0 || FFormateur->ReadBuffer(valeur.data(), taille) >= 0;
    uint32_t mode = 0;
    complet = FFormateur->ReadCardinal(mode) >= 0 && complet;
    // Value and mode change together or not at all, so a short read cannot pair new bytes with the
    // old mode.
    if (complet) {
        AValeur.FValeurChiffree = std::move(valeur);
        AValeur.FModeComparaison = mode;
    }
    return complet;
}

void TChampsPersistants::Nombre(int32_t& ANombre, int32_t ATailleMinimale)
{
    // ANombre keeps the caller's count, which Liste still needs to walk its elements.
    if (EnTrace())
        return;
    if (!EnLecture()) {
        FFormateur->WriteLongInt(ANombre);
        return;
    }
    int32_t nombre = 0;
    FFormateur->ReadLongInt(nombre);
    // Checked on a local, so a refused count raises before ANombre changes.
    VerifierNombreLu(FFormateur, nombre, ATailleMinimale);
    ANombre = nombre;
}

void TChampsPersistants::Trace(const QString& ANom, const QString& ATexte)
{
    if (EnTrace())
        Dans(ANom, [&] { return FFormateur->WriteString(ATexte); });
}

void TChampsPersistants::EcrireObjet(const QString& ANom, IInterface* AObjet)
{
    if (!EnTrace()) {
        FFormateur->EcrireInterface(AObjet, FFormat);
        return;
    }
    // A nil object still leaves its element in the trace, empty.
    Groupe(ANom, [&] {
        if (AObjet)
            TFSPourTrace::Classe()->Serialiser(AObjet, FFormateur);
    });
}

} // namespace orv
