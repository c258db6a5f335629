#include "network/OrdreInvocationService.h"

#include "network/Interlocuteur.h"
#include "platform/text/Format.h"
#include "tables/file/ListeProxiesServicesInvocables.h"

namespace orv {

namespace {

// A byte block: its length, then its bytes; read, the length is bounded by the bytes left. The
// trace shows the length only.
void Bloc(TChampsPersistants& AChamps, const QString& ANom, TByteDynArray& ABloc)
{
    if (AChamps.EnTrace()) {
        int32_t taille = ABloc.Length();
        AChamps.Champ(ANom, taille);
        return;
    }
    int32_t taille = ABloc.Length();
    AChamps.Nombre(taille, 1);
    IFormatter* formateur = AChamps.Formateur();
    if (!AChamps.EnLecture()) {
        if (taille > 0)
            formateur->WriteBuffer(ABloc.data(), taille);
        return;
    }
    TByteDynArray lu(taille);
    if (taille > 0)
        formateur->ReadBuffer(lu.DonneesPrivees(), taille);
    ABloc = lu;
}

} // namespace

TOrdreInvocationService::TOrdreInvocationService(bool AAutoLiberation) : TRequeteReseau(AAutoLiberation) {}

TOrdreInvocationService::TOrdreInvocationService(IInterlocuteur* AInterlocuteur, const TGUID& AIdentifiantListe,
                                                 const TGUID& AGuidService, int32_t AIndiceMethode,
                                                 const TByteDynArray& AParametres, const TByteDynArray& ADonneesAnnexes)
    : TRequeteReseau(AInterlocuteur), FIdentifiantListe(AIdentifiantListe), FGuidService(AGuidService),
      FIndiceMethode(AIndiceMethode), FParametres(AParametres), FDonneesAnnexes(ADonneesAnnexes)
{}

void TOrdreInvocationService::TransfererModeRequete(TChampsPersistants& AChamps)
{
    TRequeteReseau::TransfererModeRequete(AChamps);
    AChamps.Champ(QStringLiteral("IdentifiantListe"), FIdentifiantListe);
    AChamps.Champ(QStringLiteral("GuidService"), FGuidService);
    AChamps.Champ(QStringLiteral("IndiceMethode"), FIndiceMethode);
    Bloc(AChamps, QStringLiteral("Parametres"), FParametres);
    Bloc(AChamps, QStringLiteral("DonneesAnnexes"), FDonneesAnnexes);
}

void TOrdreInvocationService::TransfererModeReponse(TChampsPersistants& AChamps)
{
    TRequeteReseau::TransfererModeReponse(AChamps);
    Bloc(AChamps, QStringLiteral("Resultat"), FResultat);
}

void TOrdreInvocationService::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    FResultat = TByteDynArray();
    if (!FInterlocuteur)
        throw Exception(OrdreInvocationService_RS_SansInterlocuteur());
    TListeProxiesServicesInvocables* liste = FInterlocuteur->GetListeProxies(FIdentifiantListe);
    // The null identity names the current list, which an interlocutor may not have.
    if (liste == nullptr)
        throw Exception(Format(Interlocuteur_RS_ListeProxiesNonRecensee_S(), {GUIDToString(FIdentifiantListe)}));
    Ref<IContexteSerialisation> contexte;
    FInterlocuteur->GetContexteSerialisation(contexte);
    liste->InvoquerViaProxy(FGuidService, FIndiceMethode, contexte.get(), FParametres, FDonneesAnnexes, FResultat);
}

QString TOrdreInvocationService::GetNomOrdre() const
{
    return Format(QStringLiteral("%s [%s - %d]"), {ClassName(), GUIDToString(FGuidService), FIndiceMethode});
}

TInvocateurServiceReseau::TInvocateurServiceReseau(IInterlocuteur* AInterlocuteur, const TGUID& AIdentifiantListe,
                                                   IGestionDonneesAnnexes* AGestionDonneesAnnexes)
    : TObjetInterfacable(true), FInterlocuteur(AInterlocuteur), FIdentifiantListe(AIdentifiantListe),
      FGestionDonneesAnnexes(AGestionDonneesAnnexes)
{}

void TInvocateurServiceReseau::Invoquer(const TGUID& AGuidService, int32_t AIndiceMethode,
                                        const TByteDynArray& AParametres, int32_t AAutorisationsSpeciales, bool,
                                        TByteDynArray& AResultat)
{
    // The out-values come back only in an answer: the call always waits for it.
    TByteDynArray annexes;
    if (FGestionDonneesAnnexes)
        FGestionDonneesAnnexes->GetDonneesAnnexes(annexes);
    TObjetPossede<TOrdreInvocationService> ordre(Creer<TOrdreInvocationService>(
        FInterlocuteur.get(), FIdentifiantListe, AGuidService, AIndiceMethode, AParametres, annexes));
    Ref<IResultat> reponse;
    ordre->Executer(TComportementSynchrone::Classe(), AAutorisationsSpeciales, reponse);
    if (reponse && reponse->EstErreur())
        throw EResultat(reponse);
    AResultat = ordre->Resultat();
}

void TInvocateurServiceReseau::GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte)
{
    AContexte = nullptr;
    if (FInterlocuteur)
        FInterlocuteur->GetContexteSerialisation(AContexte);
}

void InitialiserUniteOrdreInvocationService()
{
    // Orders are re-created by class name.
    TObjetSerialisable::GetMetaInfoClasse(TOrdreInvocationService::Classe());
}

} // namespace orv
