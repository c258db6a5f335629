#include "controller/ApplicationOV.h"

#include "application/GestionMessageSimpleService.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/Registre.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "platform/journal/JournalSysteme.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace orv {

namespace {
int32_t GCodeSortie = 0;
}

int32_t CodeSortieProcessus()
{
    return GCodeSortie;
}

void DefinirCodeSortieProcessus(int32_t ACode)
{
    GCodeSortie = ACode;
}

// ---- TGestionMessageSimpleConsole

void TGestionMessageSimpleConsole::Ecrire(const QString& ATitre, const QString& ATexte)
{
    QString ligne = ATitre.isEmpty() ? ATexte : ATitre + QStringLiteral(" : ") + ATexte;
    ligne.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray octets = (ligne + QLatin1Char('\n')).toUtf8();
    // One write, so that the lines of several processes sharing the stream do not mix.
    std::fwrite(octets.constData(), 1, size_t(octets.size()), stderr);
    std::fflush(stderr);
}

int32_t TGestionMessageSimpleConsole::Afficher(bool AAfficher, const QString& ATexte, bool, bool, QWidget*,
                                               TypeBoutonsMessage, uint8_t AGenre, const QString& ATitre)
{
    if (AAfficher && !ATexte.isEmpty())
        Ecrire(ATitre, ATexte);
    return TGestionMessageSimpleService::ReponseParDefaut(AGenre);
}

int32_t TGestionMessageSimpleConsole::AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool,
                                                        TypeBoutonsMessage, uint8_t AGenre, int32_t)
{
    if (!ATexte.isEmpty())
        Ecrire(ATitre, ATexte);
    return TGestionMessageSimpleService::ReponseParDefaut(AGenre);
}

// ---- TJournalEvenementsSystemeOuConsole

void TJournalEvenementsSystemeOuConsole::EcrireEvenement(const QString& ACategorie, const QString& APriorite,
                                                         const QString& AInfos, const QString& ADetail, int32_t ANiveau)
{
    if (!EstActive(ACategorie, ANiveau))
        return;
    const TCategorie* categorie = GetCategorie(ACategorie);
    TEvenementSysteme evenement;
    evenement.Identifiant = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    evenement.Message = ACategorie + QStringLiteral("\r\n") + AInfos + QStringLiteral("\r\n") + ADetail;
    evenement.Categorie = ACategorie;
    evenement.Priorite = APriorite;
    evenement.IDMessage = categorie ? categorie->IDMessages : 1;
    evenement.Type = TJournalEvenementsSysteme::TypePour(APriorite);
    // The journal's library drops an entry in silence when no daemon listens: ask first.
    if (!JournalSystemeDisponible() || !EcrireJournalSysteme(evenement))
        TGestionMessageSimpleConsole::Ecrire(ACategorie + QStringLiteral(" : ") + AInfos, ADetail);
}

// ---- TApplicationOV

const TApplicationOV::TypeCategorieJournal TApplicationOV::CategoriesJournal[7] = {
    {u"Application", &ApplicationOV_RS_CategorieApplication, 10},
    {u"Base", &ApplicationOV_RS_CategorieBase, 2},
    {u"Archivage", &ApplicationOV_RS_CategorieArchivage, 3},
    {u"Sauvegarde", &ApplicationOV_RS_CategorieSauvegarde, 4},
    {u"Import", &ApplicationOV_RS_CategorieImport, 7},
    {u"Export", &ApplicationOV_RS_CategorieExport, 8},
    {u"Sécurité", &ApplicationOV_RS_CategorieSecurite, 9},
};

void TApplicationOV::Initialiser()
{
    // The graphical layer's handler stack comes first: every later step may have to tell the
    // user something.
    if (!TSingletonDictionnaireExtensions::GetExtension(IPileGestionMessageSimple::IID)) {
        Ref<IGestionMessageSimple> console = CreerRef<TGestionMessageSimpleConsole>();
        Ref<IPileGestionMessageSimple> pile = CreerRef<TPileGestionMessageSimple>(console.get());
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID, pile);
        FPileEnregistree = true;
    }
    TApplicationCommuneTramontis::Initialiser();
    Ref<TJournaux> journaux = CreerRef<TJournaux>();
    journaux->CreerJournaux();
    journaux->SetJournal(TJournaux::JournalSysteme, Ref<IJournalEvenements>(static_cast<IJournalEvenements*>(
                                                        Creer<TJournalEvenementsSystemeOuConsole>())));
    TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID,
                                                       Ref<IJournauxEvenements>(journaux.get()));
    if (Ref<IInformationApplication> information = GetExtensionInterface<IInformationApplication>())
        InitialiserRegistre(information->GetVersion());
}

void TApplicationOV::Demarrer()
{
    TApplicationCommuneTramontis::Demarrer();
    if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
        for (const TypeCategorieJournal& c : CategoriesJournal)
            journaux->AjouterCategorie(QString::fromUtf16(c.Cle), c.Libelle(), QString(), c.Identifiant, true, 1, 1);
}

void TApplicationOV::Finaliser()
{
    for (const TGUID& iid : {IGestionUtilisateurConnecte::IID, IJournauxEvenements::IID})
        if (TSingletonDictionnaireExtensions::GetExtension(iid))
            TSingletonDictionnaireExtensions::SupprimerExtension(iid);
    if (FPileEnregistree) {
        FPileEnregistree = false;
        TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
    }
    TApplicationCommuneTramontis::Finaliser();
}

} // namespace orv
