#pragma once
// The user base's database for tests and the fuzz target of ".profils" files: an instantiator
// that makes the pair (user base, database) with the user base's file class, version 4.0.0.1
// "ORVENTA", and the ways to write a base into bytes and read bytes back as its file.

#include "serialisation/BinaryFormatter.h"
#include "tables/file/FichierNetBase.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/FournisseurFluxLecture.h"
#include "tables/file/InstanciateurBase.h"
#include "tables/file/NetFormattersBaseUtilisateurs.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/NetTablesUTI.h"

#include <QScopeGuard>
#include <QStringList>

namespace orv {

class TInstanciateurUTIEssai : public TCustomInstanciateurBase
{
    ORV_CLASSE(TInstanciateurUTIEssai, TCustomInstanciateurBase)
public:
    TInstanciateurUTIEssai() : TCustomInstanciateurBase(false) {}
    void CreerBases(bool ATemporaire, TBaseXi*& ABaseXi, TNetBase*& ANetBase) override
    {
        ABaseXi = Creer<TBaseXiUTI>(0);
        auto* base = Creer<TNetBaseUTI>(ATemporaire ? 1u : 0u, nullptr, this, 0u, ABaseXi);
        base->DefinirVersionApplication(QStringLiteral("ORVENTA"), 1, {});
        ANetBase = base;
    }
    void GetInterlocuteur(Ref<IInterlocuteurPublication>& AInterlocuteur) override { AInterlocuteur = nullptr; }
    void CreerFichier(TNetBase* ABase, Ref<IFichierNetBase>& AFichier) override
    {
        AFichier = Ref<IFichierNetBase>(CreerRef<TNetFichierParametresUtilisateurs>(ABase, TBinaryFormatter::Classe()));
    }
    void GetListeFormatterClass(Ref<IListeNetFormatterClass>& AListe) override
    {
        AListe = Ref<IListeNetFormatterClass>(CreerRef<TListeNetFormatterClassBaseUtilisateurs>().get());
    }
};

// A pair made by the instantiator, freed in order (the database first).
struct PaireUTI
{
    PaireUTI()
    {
        TBaseXi* baseXi = nullptr;
        TNetBase* base = nullptr;
        Instanciateur->CreerBases(false, baseXi, base);
        BaseXi.reset(static_cast<TBaseXiUTI*>(baseXi));
        Base.reset(static_cast<TNetBaseUTI*>(base));
    }
    PaireUTI(const PaireUTI&) = delete;
    PaireUTI& operator=(const PaireUTI&) = delete;
    ~PaireUTI()
    {
        Base.reset();
        BaseXi.reset();
    }
    Ref<TInstanciateurUTIEssai> Instanciateur = CreerRef<TInstanciateurUTIEssai>();
    TObjetPossede<TBaseXiUTI> BaseXi;
    TObjetPossede<TNetBaseUTI> Base;
};

// The bytes of a full write of ABase (no file touched).
inline QByteArray OctetsEcritsUTI(TNetBase* ABase)
{
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> destination(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Ref<IErreur> erreur;
    ABase->Ecrire(destination.get(), nullptr, erreur);
    return flux.Octets().mid(4);
}

// The bytes of a database file read into ABase as an opening reads its locked file.
inline void LireOctetsUTI(TNetBase* ABase, const QByteArray& AOctets, Ref<IErreur>& AErreur)
{
    TObjetPossede<TFichierReseau> ouvert(
        Creer<TFichierReseau>(new TMemoryStream(AOctets), TBinaryFormatter::Classe(), true));
    IFichierNetBase* fichier = ABase->GetFichier().get();
    TFichierReseau* avant = fichier->GetFichierReseau();
    fichier->SetFichierReseau(ouvert.get());
    auto remettre = qScopeGuard([&] { fichier->SetFichierReseau(avant); });
    Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
    ABase->LireEtSignaler(source.get(), nullptr, AErreur);
}

// A read's error and all its sub-results, one message each, joined by "|".
inline QString MessagesErreurUTI(const Ref<IErreur>& AErreur)
{
    QStringList messages;
    if (AErreur) {
        messages << AErreur->GetMessage();
        for (const Ref<IResultat>& sous : AErreur->GetTousSousResultats())
            messages << sous->GetMessage();
    }
    return messages.join(QLatin1Char('|'));
}

} // namespace orv
