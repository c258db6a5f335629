#include "admin/messagerie/model/ReglesCourrierAssistance.h"

#include "skin/model/ReglesSaisie.h"

namespace orv {

QString LibelleNomExpediteurAssistance(const QString& AReferenceClient)
{
    // Shown word-wrapped: "(Réf. client :" and "<reference>) :" do not break inside (nor between
    // them without a reference), so that no line starts with a lone ":" or ")".
    constexpr QChar insecable(0x00A0);
    const QString reference = FicheCourrierAssistance_RS_RefClient().replace(QLatin1Char(' '), insecable);
    const QChar avantReference = AReferenceClient.isEmpty() ? insecable : QChar(u' ');
    return FicheCourrierAssistance_RS_NomExpediteur() + QStringLiteral(" (") + reference + avantReference +
           AReferenceClient + QLatin1Char(')') + insecable + QLatin1Char(':');
}

TypeTelephoneAssistance SaisieTelephoneAssistance(const QString& ATexte)
{
    TypeTelephoneAssistance telephone;
    // The mask's separators and its blank character are no part of the number.
    for (const QChar c : ATexte)
        if (c != u' ' && c != u'-')
            telephone.Stocke += c;
    telephone.Affiche = TCourrierAssistance::FormatageTelephonePourAffichage(telephone.Stocke);
    return telephone;
}

std::optional<TypeTelephoneAssistance> TelephoneAValider(const QString& ATexte, bool AEntree, bool AModifie)
{
    if (TerminerSaisieEnCours(false) || (!AEntree && !AModifie))
        return std::nullopt;
    return SaisieTelephoneAssistance(ATexte);
}

QString ChampRefusAssistance(TCourrierAssistance::TypeErreurConformiteInfos AErreur)
{
    using E = TCourrierAssistance::TypeErreurConformiteInfos;
    switch (AErreur) {
    case E::TECIDescription: return QStringLiteral("MemoDescription");
    case E::TECINomExpediteur: return QStringLiteral("EditNomExpediteur");
    case E::TECITelephone: return QStringLiteral("EditTelephone");
    case E::TECIEmail: return QStringLiteral("EditEmailDest");
    case E::TECIBase:
    case E::TECIAucun: break;
    }
    return QString();
}

} // namespace orv
