#pragma once
// The security control panel without its frame: the monitoring text the security administration
// gives (the connected addresses with their black-list state and suspensions, the saturation
// moments of the last hour) read into two small tables, the four orders of the connected list,
// the address cell's text, and the level reminder.
//
// A malformed item no longer breaks the panel: the rows read before it stay and the reading
// says which item it stopped at. Times and dates are read in the program's formats, those the
// service writes them with ("hh:nn" or "hh:nn:ss"; "dd/mm/yyyy hh:nn:ss").
//
// Main thread only.

#include "platform/rtl/ResourceString.h"

#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_AdressesConnectees, u"Adresses IP connectées")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_DernieresSaturations,
                   u"Dernières saturations du serveur sur le réseau local (1 heure)")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_Rafraichir, u"Rafraîchir")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_Heure, u"Heure")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_Ip, u"IP")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_AdresseIp, u"Adresse IP")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_Etat, u"État")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_EtatIndice,
                   u"S : Machine dont l'adresse IP est suspendue, elle n'a momentanément pas accès au serveur")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_NbSuspensions, u"Nb. sus.")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_NbSuspensionsIndice, u"Nombre de suspensions")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_Date, u"Date")
ORV_RESOURCESTRING(FichePanneauControleSecurite_RS_InfosIncompletes_S,
                   u"Les informations de surveillance n'ont pu être lues que jusqu'à l'élément « %s », mal formé.")

// One row of the connected-addresses list.
struct TypePointeurAffichageIPPosteConnecte
{
    QTime Heure;
    QString IdentifiantMachine;
    uint32_t IP_1 = 0;
    uint32_t IP_2 = 0;
    uint32_t IP_3 = 0;
    uint32_t IP_4 = 0;
    bool EnBlackListe = false;
    uint32_t NombreSuspension = 0;
};

// The sort modes of the connected list, numbered as the list's columns give them.
enum TypeModeTriPostesConnectes : int32_t {
    MTP_Heure = 1,
    MTP_Adresse = 2,
    MTP_Etat = 3,
    MTP_Suspensions = 4,
};

// The column names of the connected list, in their order, and the mode each one sorts by.
inline constexpr const char16_t* ColonnesPostesConnectes[] = {u"ColPosteconnecteHeure", u"ColPosteconnecteIP",
                                                              u"ColPosteconnecteEtat", u"ColPosteconnecteNbSusp"};
// 0 for a column that sorts by none of the four.
int32_t ModeTriDeColonne(const QString& AColonne);

// The address cell: its text and how it is drawn.
struct TypeTexteAdressePoste
{
    QString Texte;
    bool Gras = false;
    bool Italique = false;
};

// The level reminder and the connected list's title; empty for a level out of 1 to 4.
struct TypeRappelNiveauSecurite
{
    QString Rappel;
    QString TitreConnexions;
};
TypeRappelNiveauSecurite RappelNiveauSecurite(int32_t ANiveau);

class TPanneauControleSecurite
{
public:
    // Empties both tables and reads the text; True when the whole text was read. Otherwise the
    // rows before the malformed item stay and Erreur() says which item it was.
    bool Charger(const QString& ATexte);
    const QString& Erreur() const { return FErreur; }

    const std::vector<TypePointeurAffichageIPPosteConnecte>& Postes() const { return FPostes; }
    // Most recent first.
    std::vector<QDateTime> Saturations() const;

    int32_t ModeTri() const { return FModeTri; }
    // A mode out of 1 to 4 sets mode 1 (the time); answers the mode set.
    int32_t SetModeTri(int32_t AMode);
    // The rows of the connected list in the mode's order, as indexes into Postes().
    std::vector<size_t> Lignes() const;

    static QString TexteAdresse(const TypePointeurAffichageIPPosteConnecte& APoste);
    // The address cell of a row in the current mode: in the address mode the rows of one address
    // are grouped under it.
    TypeTexteAdressePoste TexteAdressePoste(size_t AIndex) const;
    static QString TexteHeure(const TypePointeurAffichageIPPosteConnecte& APoste);
    static QString TexteDate(const QDateTime& ASaturation);
    static QString TexteHeureSaturation(const QDateTime& ASaturation);

private:
    bool ChargerPostes(const QString& AValeur);
    bool ChargerSaturations(const QString& AValeur);
    void Refuser(const QString& AElement);

    std::vector<TypePointeurAffichageIPPosteConnecte> FPostes;
    std::vector<QDateTime> FSaturations;
    int32_t FModeTri = MTP_Heure;
    QString FErreur;
};

} // namespace orv
