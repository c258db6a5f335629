/*
 * Shows the local IP addresses of one server as list rows and turns an edit, a creation or a
 * deletion into a rewrite of that server's whole address list. FAdresses holds the rows on
 * display, and row numbers index it directly. AttacherListe fills it through LireAdresses; the
 * changing methods build a modified copy, hand it to Ecrire and then refresh FAdresses. The server
 * number and ListeActive must be set before the list is attached, since the addresses are read at
 * that moment.
 */
#include "admin/model/ContenuAdressesIP.h"

#include "foundation/GestionMessageSimple.h"
#include "network/KXIPAddress.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

#include <algorithm>

namespace orv {

namespace {

void InformerAdresseIP(const QString& ATexte, const QString& ATitre)
{
    (void)AfficherMessageSimple(true, ATexte, ATitre, true, false, nullptr, {}, GMS_Notice);
}

// The order and the uniqueness the user base keeps, so that what is compared is what is stored.
std::vector<QString> EnsembleAdressesIP(std::vector<QString> AAdresses)
{
    std::sort(AAdresses.begin(), AAdresses.end(),
              [](const QString& A, const QString& B) { return QString::compare(A, B, Qt::CaseSensitive) < 0; });
    AAdresses.erase(std::unique(AAdresses.begin(), AAdresses.end()), AAdresses.end());
    return AAdresses;
}

} // namespace

bool TContenuAffAdresseIP::Actualiser(TListeSelec&, const TypeLignesSelec&, const TypeLignesSelec&)
{
    return false;
}

bool TContenuAffAdresseIP::Remplir(TListeSelec&, TypeLignesSelec&, TypeLignesSelec&, int32_t& ANbLignes, bool)
{
    ANbLignes = int32_t(FAdresses.size());
    return false;
}

void TContenuAffAdresseIP::AttacherListe(TListeSelec& AListe)
{
    TContenuSelec::AttacherListe(AListe);
    // Cleared before the test, so that attaching again with ListeActive off does not leave the
    // earlier rows on display.
    FAdresses.clear();
    if (ListeActive)
        FAdresses = LireAdresses();
}

std::vector<QString> TContenuAffAdresseIP::LireAdresses() const
{
    if (FNumeroServeurDonnees != 0) {
        TypeServeurDonnees serveur;
        if (TXiServeurDonnees* xi = GetXiServeurDonnees(); xi && xi->TryGetArticle(FNumeroServeurDonnees, serveur))
            return serveur.ParametresPublication.AdressesIPLocale;
        // A data server that cannot be read gives an empty list; the secondary server is not tried
        // in its place.
        return {};
    }
    TypeServeurSecondaire serveur;
    if (TXiServeurSecondaire* xi = GetXiServeurSecondaire(); xi && xi->TryGetArticle(FNumeroServeurSecondaire, serveur))
        return serveur.ParametresPublication.AdressesIPLocale;
    return {};
}

bool TContenuAffAdresseIP::Ecrire(const std::vector<QString>& AAdresses) const
{
    // Sorted here, so callers may append an address at the end or replace one in place without
    // caring about order.
    const std::vector<QString> ensemble = EnsembleAdressesIP(AAdresses);
    if (FNumeroServeurDonnees != 0)
        return ModifierAdressesIpLocalesServeurDonnees(FNumeroServeurDonnees, TOpenArray<QString>(ensemble));
    return ModifierAdressesIpLocalesDonneesServeurSecondaire(FNumeroServeurSecondaire, TOpenArray<QString>(ensemble));
}

bool TContenuAffAdresseIP::SaisirAdresse(const QRect& ARect, QString& AAdresse)
{
    if (!Saisie)
        return false;
    // Two pixels in, so that the input's frame does not cover the grid's lines.
    const QRect rect = ARect.translated(2, 2);
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    // The input writes straight into AAdresse, so after a False the caller must ignore its
    // content.
    if (!Saisie(rect, LongueurMaxAdresse, AAdresse, touche))
        return false;
    const QString texte = AAdresse.trimmed();
    if (TIPAddress::TryParse(texte)) {
        InformerAdresseIP(SupContenuAdressesIP_RS_AdresseIPInvalide() + QStringLiteral(" !"), QString());
        return false;
    }
    // trimmed() takes all whitespace off both ends, and remove() then takes out the plain spaces
    // left inside.
    AAdresse = texte;
    AAdresse.remove(QLatin1Char(' '));
    return true;
}

uint32_t TContenuAffAdresseIP::EditerCellule(TListeSelec& AListe, TypeModeEditionSelec, int32_t ARow, int32_t,
                                             const QRect&)
{
    if (ARow < 0 || ARow >= int32_t(FAdresses.size()))
        return 1;
    const QString ancienne = FAdresses[size_t(ARow)];
    QString nouvelle = ancienne;
    if (SaisirAdresse(AListe.GetRectLigne(ARow), nouvelle) && nouvelle != ancienne) {
        // The change is made on a copy, so the displayed rows stay as they are until the write has
        // been tried.
        std::vector<QString> adresses = FAdresses;
        // Searched before the replacement and with a text that differs from the old one, so a
        // match is necessarily another row.
        const bool doublon = std::find(adresses.begin(), adresses.end(), nouvelle) != adresses.end();
        adresses[size_t(ARow)] = nouvelle;
        // A duplicate is stopped before Ecrire, which would merge the two equal entries: with rows
        // A and B, changing B to A would store just A.
        if (doublon || !Ecrire(adresses))
            InformerAdresseIP(SupContenuAdressesIP_RS_LAdresseIPEstDejaDansLaListe(),
                              SupContenuAdressesIP_RS_ModificationImpossible());
        FAdresses = ListeActive ? LireAdresses() : std::vector<QString>();
        AListe.Recharger(false);
    }
    return 1;
}

void TContenuAffAdresseIP::ValiderCreation(TListeSelec& AListe, TypeEtatValidation AEtat)
{
    if (AEtat != cValidationDebut)
        return;
    QString adresse;
    if (!SaisirAdresse(AListe.GetRectLigne(-1), adresse))
        return;
    std::vector<QString> adresses = LireAdresses();
    if (std::find(adresses.begin(), adresses.end(), adresse) != adresses.end()) {
        InformerAdresseIP(SupContenuAdressesIP_RS_LAdresseIPEstDejaDansLaListe(),
                          SupContenuAdressesIP_RS_CreationImpossible());
    } else {
        adresses.push_back(adresse);
        if (!Ecrire(adresses))
            InformerAdresseIP(SupContenuAdressesIP_RS_LAdresseIPEstDejaDansLaListe(),
                              SupContenuAdressesIP_RS_CreationImpossible());
    }
    // Also done after a refusal, so that an address added elsewhere, which may be the duplicate
    // just reported, becomes visible.
    FAdresses = ListeActive ? LireAdresses() : std::vector<QString>();
    AListe.Recharger(false);
}

bool TContenuAffAdresseIP::SupprimerLignes(TListeSelec&, const TypeLignesSelec& ALignes)
{
    std::vector<QString> restantes;
    // Keeps the rows that are not listed, so a row number outside the list has no effect. Deleting
    // every row writes an empty list.
    for (size_t i = 0; i < FAdresses.size(); ++i)
        if (std::find(ALignes.begin(), ALignes.end(), int32_t(i)) == ALignes.end())
            restantes.push_back(FAdresses[i]);
    if (!Ecrire(restantes)) {
        InformerAdresseIP(SupContenuAdressesIP_RS_ImpossibleDeSupprimerCetteAdresse(),
                          SupContenuAdressesIP_RS_SuppressionImpossible());
        return false;
    }
    // The same sorting as in Ecrire gives the rows the stored order without reading the table
    // again. After a failed write this point is not reached and the rows stay unchanged.
    FAdresses = EnsembleAdressesIP(restantes);
    return true;
}

void TContenuAffAdresseIP::GetMessageSuppression(TListeSelec&, const TypeLignesSelec& ALignes, QString& AMessage)
{
    QStringList adresses;
    for (int32_t ligne : ALignes)
        if (ligne >= 0 && ligne < int32_t(FAdresses.size()))
            adresses << FAdresses[size_t(ligne)];
    AMessage = adresses.join(QStringLiteral(", "));
}

void TContenuAffAdresseIP::GetTexteCellule(TListeSelec&, int32_t, int32_t ARow, TypeFondCellule&, QString& ATexte)
{
    if (ARow >= 0 && ARow < int32_t(FAdresses.size()))
        ATexte = FAdresses[size_t(ARow)];
}

void TContenuAffAdresseIP::GetTexteTitre(TListeSelec&, int32_t, QString& ATexte)
{
    ATexte = SupContenuAdressesIP_RS_AdresseIP();
}

} // namespace orv
