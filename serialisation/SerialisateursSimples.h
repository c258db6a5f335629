#pragma once
// The serialisers of single values: strings, interfaces, objects, article-number-like cardinals
// and raw bytes.

#include "serialisation/SerialisationGenerique.h"

namespace orv {

// Values larger than this are refused when a serialiser's size is read from a stream.
inline constexpr int32_t TailleValeurMaximale = 0x1000000;

// Strings (wide strings are QString as well in this program), held in a container of class C.
template <class C>
class TSerialisateurParametreTexte : public TSerialisateurParametre
{
public:
    explicit TSerialisateurParametreTexte(bool AAutoLiberation) : TSerialisateurParametre(AAutoLiberation)
    {
        FTypeNatif = TypeInfo<QString>();
    }

    TConteneurParametre* CreerConteneur(const QString& ANom) override { return Creer<C>(ANom); }
    void CopierMemoire(const void* APtrSrc, void* APtrDst, bool) override
    {
        *static_cast<QString*>(APtrDst) = *static_cast<const QString*>(APtrSrc);
    }
    void ReinitialiserMemoire(void* APtrValeur, bool) override { static_cast<QString*>(APtrValeur)->clear(); }
    void ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool) override
    {
        AFormateur->WriteString(this->template Conteneur<C>(AConteneur)->FValeur);
    }
    void FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool) override
    {
        QString& valeur = this->template Conteneur<C>(AConteneur)->FValeur;
        valeur.clear();
        AFormateur->ReadString(valeur);
    }
    // A string is written and read where it lies.
    void ValeurVersFormateur(const void* AValeur, TConteneurParametre*, IFormatter* AFormateur, bool) override
    {
        AFormateur->WriteString(*static_cast<const QString*>(AValeur));
    }
    void FormateurVersValeur(void* AValeur, TConteneurParametre*, IFormatter* AFormateur, bool) override
    {
        QString& valeur = *static_cast<QString*>(AValeur);
        valeur.clear();
        AFormateur->ReadString(valeur);
    }
    int32_t TailleMemoire() override { return 4; }
    int32_t TailleMinimaleLue(IFormatter* AFormateur) override
    {
        return TailleMinimaleFormateur(AFormateur, TypeInfo<QString>());
    }
    TypeLectureAnticipee LectureAnticipee() override { return TypeLectureAnticipee::Entiere; }
};

class TSerialisateurParametreString : public TSerialisateurParametreTexte<TConteneurParametreString>
{
    ORV_CLASSE(TSerialisateurParametreString, TSerialisateurParametre)
public:
    explicit TSerialisateurParametreString(bool AAutoLiberation = true) : TSerialisateurParametreTexte(AAutoLiberation)
    {}
};

class TSerialisateurParametreWideString : public TSerialisateurParametreTexte<TConteneurParametreWideString>
{
    ORV_CLASSE(TSerialisateurParametreWideString, TSerialisateurParametre)
public:
    explicit TSerialisateurParametreWideString(bool AAutoLiberation = true)
        : TSerialisateurParametreTexte(AAutoLiberation)
    {}
};

// An interface reference: written as an object framed with its class name; read back only when
// the object supports FGuid (otherwise the value stays nil).
class TSerialisateurParametreInterface : public TSerialisateurParametre
{
    ORV_CLASSE(TSerialisateurParametreInterface, TSerialisateurParametre)
public:
    explicit TSerialisateurParametreInterface(bool AAutoLiberation = true) : TSerialisateurParametre(AAutoLiberation) {}
    // ATypeNatif: the type information of Ref<I>, I being the interface of GUID AGuid.
    TSerialisateurParametreInterface(const TGUID& AGuid, const TTypeInfo* ATypeNatif);

    TGUID FGuid;

    TConteneurParametre* CreerConteneur(const QString& ANom) override;
    void CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst) override;
    void ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur) override;
    void ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    void FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    int32_t TailleMemoire() override { return 4; }

    // The GUID.
    void TransfererChamps(TChampsPersistants& AChamps) override;
};

// An object reference: written as an object framed with its class name; an object of another
// class than the parameter's is refused when read.
class TSerialisateurParametreObject : public TSerialisateurParametre
{
    ORV_CLASSE(TSerialisateurParametreObject, TSerialisateurParametre)
public:
    explicit TSerialisateurParametreObject(bool AAutoLiberation = true) : TSerialisateurParametre(AAutoLiberation) {}
    // ATypeNatif: the type information of the object pointer type.
    explicit TSerialisateurParametreObject(const TTypeInfo* ATypeNatif);

    TConteneurParametre* CreerConteneur(const QString& ANom) override;
    void CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst) override;
    void ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur) override;
    void ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    void FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    int32_t TailleMemoire() override { return 4; }
    // Whole for a serialisable stream (bytes alone, no counted references); not otherwise.
    TypeLectureAnticipee LectureAnticipee() override;
};

// A 32-bit unsigned value whose formatter items a descendant chooses.
class TSerialisateurParametreCardinal : public TSerialisateurParametre
{
    ORV_CLASSE(TSerialisateurParametreCardinal, TSerialisateurParametre)
public:
    explicit TSerialisateurParametreCardinal(bool AAutoLiberation = true);

    TConteneurParametre* CreerConteneur(const QString& ANom) override;
    void CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst) override;
    void ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur) override;
    int32_t TailleMemoire() override { return 4; }
};

// FTaille bytes moved as they lie in memory (ordinals, floating values, sets, GUIDs...).
class TSerialisateurParametreRaw : public TSerialisateurParametre
{
    ORV_CLASSE(TSerialisateurParametreRaw, TSerialisateurParametre)
public:
    explicit TSerialisateurParametreRaw(bool AAutoLiberation = true) : TSerialisateurParametre(AAutoLiberation) {}
    // The first ATaille bytes of the values of ATypeNatif, which must hold at least that many.
    TSerialisateurParametreRaw(int32_t ATaille, const TTypeInfo* ATypeNatif);

    int32_t FTaille = 0;

    TConteneurParametre* CreerConteneur(const QString& ANom) override;
    void CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst) override;
    void ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur) override;
    void ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    void FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    // Written where it lies; read in place when the bytes read are the whole value (otherwise the
    // rest comes from the container's copy, as through it).
    void ValeurVersFormateur(const void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                             bool ASurPlace) override;
    void FormateurVersValeur(void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                             bool ASurPlace) override;
    int32_t TailleMemoire() override { return FTaille; }
    int32_t TailleMinimaleLue(IFormatter* AFormateur) override { return TailleMinimaleTampon(AFormateur, FTaille); }
    TypeLectureAnticipee LectureAnticipee() override { return TypeLectureAnticipee::Entiere; }

    // The size, checked when read.
    void TransfererChamps(TChampsPersistants& AChamps) override;

private:
    void LireOctets(void* AValeur, IFormatter* AFormateur);
};

// A size read from a stream: refused (EReadError) outside 0..TailleValeurMaximale.
int32_t VerifierTailleLue(int64_t ATaille);

} // namespace orv
