#pragma once
// String and integer settings under one root key of either hive, with French messages, and the
// rule that picks the hive saved last ("Derniere Sauvegarde"). Never raises.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(Registre_RS_EchecOuverture_SD, u"Échec à l'ouverture de la clé de registre \"%s\". Erreur #%d")
ORV_RESOURCESTRING(Registre_RS_EchecLectureChaine_SSD,
                   u"Impossible de lire la valeur chaîne de la clé \"%s\\%s\". Erreur #%d")
ORV_RESOURCESTRING(Registre_RS_DateInvalide_SS, u"Date invalide \"%s\" pour la valeur \"%s\"")

class TRegistre : public TObject
{
public:
    // The most a string read takes, in bytes of UTF-16 text with its terminator.
    static constexpr int TailleMaximaleChaine = 255;
    // The date a hive that never recorded a save is taken to have.
    static constexpr const char16_t* DateParDefaut = u"5/2/2007 00:00:00";

    QString Racine;

    // AVue: 0 default, 1 the 32-bit view, 2 the 64-bit view; the settings files have one view,
    // so it changes nothing.
    QString LireChaineMachine(const QString& ANom, const QString& ADefaut, int AVue = 0);
    QString LireChaineUtilisateur(const QString& ANom, const QString& ADefaut, int AVue = 0);
    int32_t LireEntierMachine(const QString& ANom, int32_t ADefaut, int AVue = 0);
    int32_t LireEntierUtilisateur(const QString& ANom, int32_t ADefaut, int AVue = 0);
    // Order 0: the user's value wins over the machine's; order 1: the machine's wins; any other
    // order: ADefaut.
    QString LireChaineSelonOrdre(const QString& ANom, const QString& ADefaut, int AOrdre);
    int32_t LireEntierSelonOrdre(const QString& ANom, int32_t ADefaut, int AOrdre);
    // True when the user's date is not later than the machine's. A stored date that cannot be
    // read counts as the default date and sets the error, without stopping the caller's reads.
    bool MachinePlusRecente(const QString& ANom);

    // Reads "dd/MM/yyyy hh:mm:ss" (day and month on one or two digits); false when malformed.
    static bool LireDateSauvegarde(const QString& ATexte, TDateTime& ADate);

    bool ErreurRegistre() const { return !FMessageErreur.isEmpty(); }
    const QString& MessageErreur() const { return FMessageErreur; }

private:
    QString LireChaine(bool AMachine, const QString& ANom, const QString& ADefaut);
    int32_t LireEntier(bool AMachine, const QString& ANom, int32_t ADefaut);
    bool OuvrirRacine(bool AMachine);
    QString FMessageErreur;
};

} // namespace orv
