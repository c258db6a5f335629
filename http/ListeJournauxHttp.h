#pragma once
// The HTTP journals a local browser may see on the page "log.html": listed by name, switched on
// and off (the state of those given a save element kept in the application parameter file),
// their files read and deleted. The page answers the machine's own clients only, and only when
// they reach it by a loopback host name, so that a page of another site cannot drive it through
// a name that resolves to the loopback. Its actions (switching, deleting) also carry a token the
// handler draws at random when made and writes only into the pages it serves: another site can
// make the browser follow a link, but cannot read the page to learn the token. Main thread only.

#include "http/TraitementRequeteFichierHttp.h"
#include "serialisation/I_AdministrationJournal.h"
#include "serialisation/PersistanceParametresApplicatif.h"

#include <QString>

#include <map>
#include <vector>

namespace orv {

inline constexpr char16_t NomElementActifJournal[] = u"ACTIF";
// The reason of the 403 an action without the page's token gets.
inline constexpr char16_t RaisonJetonJournalRefuse[] = u"Action refusee : lien absent de la page des journaux";

class TListeJournauxHttp
{
public:
    struct TInfoJournal
    {
        Ref<IAdministrationJournal> Journal;
        QString NomNoeudSauvegarde; // empty: not saved
    };
    using TypeListeAdminJournalHttp = std::vector<Ref<IAdministrationJournal>>;

    // The persistence may be nil: nothing is then read or saved.
    explicit TListeJournauxHttp(const Ref<IPersistanceParametresApplicatif>& APersistance);

    // A second journal of a name already held is ignored; with a save element, the journal takes
    // its saved state.
    void AjouterJournal(const Ref<IAdministrationJournal>& AJournal, const QString& ANomNoeudSauvegarde);
    void Lire(const QString& ANom);
    void Ecrire(const QString& ANom);
    // The element ANomNoeudSauvegarde under the root made again at version 1, with "ACTIF" = "1"
    // when active, and the file saved.
    static void Ecrire(IPersistanceParametresApplicatif* APersistance, const QString& ANomNoeudSauvegarde, bool AActif);

    IAdministrationJournal* GetJournal(const QString& ANom) const;
    // In name order.
    TypeListeAdminJournalHttp GetListeJournaux() const;

private:
    const TInfoJournal* TrouverInfo(const QString& ANom) const;

    Ref<IPersistanceParametresApplicatif> FPersistance;
    std::map<QString, TInfoJournal> FListeJournaux;
};

// A journal's stylesheet, which its files name beside the page that serves them: served to the
// same clients as that page.
class TTraitementRequeteFeuilleStyleJournalHttp : public TTraitementRequeteHttp
{
public:
    explicit TTraitementRequeteFeuilleStyleJournalHttp(const QString& AFeuille);
    bool Verifier(IConnexionHttp& AClient) override;
    void ComposerReponse(IConnexionHttp& AConnexion) override;

private:
    QString FFeuille;
};

class TTraitementRequeteConsultationJournalHttp : public TTraitementRequeteHttpFichier
{
public:
    // The list is not owned and outlives the handler.
    explicit TTraitementRequeteConsultationJournalHttp(TListeJournauxHttp* AListeJournauxHttp);

    // The address filter, then the Host header: a loopback name or address (with a port or not).
    bool Verifier(IConnexionHttp& AClient) override;
    void ComposerReponse(IConnexionHttp& AConnexion) override;
    QString GetNomFichier(IConnexionHttp& AConnexion) override;
    bool DoitEnvoyerFichier(IConnexionHttp&, TDateTime) override { return true; }
    QString GetTypeMimeExtension(const QString& AExtension) override;

    // True for "localhost", "127.0.0.1", "[::1]", each with an optional ":port".
    static bool EstHoteBoucleLocale(const QString& AHote);

    // The value the action links carry in the parameter "t".
    const QString& Jeton() const { return FJeton; }

private:
    void EcrireTexte(IConnexionHttp& AConnexion, const QString& ATexte);
    void ComposerListe(IConnexionHttp& AConnexion);
    void ComposerJournal(IConnexionHttp& AConnexion, IAdministrationJournal& AJournal, const QString& ANom);

    bool JetonValide(IConnexionHttp& AConnexion) const;

    TListeJournauxHttp* FListeJournauxHttp;
    QString FNomCourant;
    QString FJeton;
};

} // namespace orv
