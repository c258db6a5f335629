/*
 * Turns the text describing connected machines and saturation times into rows ready to show.
 * Charger cuts the text into name and value pairs and hands each known value to its own parser,
 * which fills FPostes or FSaturations, or records the refused item in FErreur. Lignes then gives
 * the display order as indexes into FPostes, and TexteAdressePoste words one such row. Both depend
 * on FModeTri, so rows and texts must be fetched again after SetModeTri.
 */
#include "admin/model/PanneauControleSecurite.h"

#include "network/BlackListageClientServeur.h"
#include "network/KXIPAddress.h"
#include "platform/text/Format.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <tuple>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// The parser reads the first five items of each group and steps over the sixth. The step must stay
// equal to the group's length, or each later machine would be read out of line.
constexpr qsizetype ElementsParPoste = 6;

// Removes the head and its separator from AReste. Without a separator the whole text is the head
// and AReste becomes empty, which is what ends the loop in Charger.
QString CouperPanneauSecurite(QString& AReste, QChar ASeparateur)
{
    const qsizetype i = AReste.indexOf(ASeparateur);
    QString tete = i < 0 ? AReste : AReste.left(i);
    AReste = i < 0 ? QString() : AReste.mid(i + 1);
    return tete;
}

// The items of a value, each ended by ";"; a last item without its ";" is malformed and left in
// AReste.
QStringList ElementsPanneauSecurite(const QString& AValeur, QString& AReste)
{
    // "a;b;" splits into "a", "b" and an empty text, so the last part is empty when the value is
    // well formed. An empty value gives no items and no remainder.
    QStringList elements = AValeur.split(u';');
    AReste = elements.takeLast();
    return elements;
}

std::tuple<uint32_t, uint32_t, uint32_t, uint32_t> CleAdressePanneau(const TypePointeurAffichageIPPosteConnecte& A)
{
    return {A.IP_1, A.IP_2, A.IP_3, A.IP_4};
}

} // namespace

int32_t ModeTriDeColonne(const QString& AColonne)
{
    for (size_t i = 0; i < std::size(ColonnesPostesConnectes); ++i)
        if (AColonne == QStringView(ColonnesPostesConnectes[i]))
            return int32_t(i) + 1;
    return 0;
}

TypeRappelNiveauSecurite RappelNiveauSecurite(int32_t ANiveau)
{
    const QString rappel = u"Rappel du niveau de sécurité : "_s;
    const auto titre = [](int AMinutes) { return u"Dernières connexions (%1 dernières minutes)"_s.arg(AMinutes); };
    switch (ANiveau) {
    case 1: return {rappel + u"Désactivé"_s, titre(60)};
    case 2: return {rappel + u"Faible (seuil de 200 connexions/seconde)"_s, titre(30)};
    case 3: return {rappel + u"Moyen (seuil de 100 connexions/seconde)"_s, titre(30)};
    case 4: return {rappel + u"Elevé (seuil de 50 connexions/seconde)"_s, titre(10)};
    // Levels outside 1 to 4 give an empty reminder and an empty title.
    default: return {};
    }
}

void TPanneauControleSecurite::Refuser(const QString& AElement)
{
    FErreur = Format(FichePanneauControleSecurite_RS_InfosIncompletes_S(), {AElement});
}

// Earlier contents are dropped first, so indexes obtained from Lignes do not survive a new load.
// After a refusal, the entries read before the bad item stay in place; callers must test the
// answer.
bool TPanneauControleSecurite::Charger(const QString& ATexte)
{
    FPostes.clear();
    FSaturations.clear();
    FErreur.clear();
    QString reste = ATexte;
    while (!reste.isEmpty()) {
        const QString nom = CouperPanneauSecurite(reste, u'?');
        // The value is cut even when the name is unknown, so that an unrecognised pair is skipped
        // whole and the next name is read from the right place.
        const QString valeur = CouperPanneauSecurite(reste, u'?');
        if (nom == u"IPPosteConnecte"_s) {
            if (!ChargerPostes(valeur))
                return false;
        } else if (nom == u"DateHeureSaturation"_s) {
            if (!ChargerSaturations(valeur))
                return false;
        }
    }
    return true;
}

bool TPanneauControleSecurite::ChargerPostes(const QString& AValeur)
{
    QString reste;
    const QStringList elements = ElementsPanneauSecurite(AValeur, reste);
    qsizetype i = 0;
    for (; i + ElementsParPoste <= elements.size(); i += ElementsParPoste) {
        TypePointeurAffichageIPPosteConnecte p;
        // Only an exact match with the label counts; any other text reads as not listed.
        p.EnBlackListe = elements[i] == BlackListageClientServeur_RS_EnBlackListe();
        // An address that does not parse reads as 0.0.0.0, as everywhere else.
        (void)TIPAddress::Parse(elements[i + 1], p.IP_1, p.IP_2, p.IP_3, p.IP_4);
        p.IdentifiantMachine = elements[i + 2];
        p.Heure = QTime::fromString(elements[i + 3], u"HH:mm"_s);
        // "14:05" fits the first form and "14:05:30" only the second. TexteHeure shows no seconds,
        // but they still count when sorting.
        if (!p.Heure.isValid())
            p.Heure = QTime::fromString(elements[i + 3], u"HH:mm:ss"_s);
        if (!p.Heure.isValid()) {
            Refuser(elements[i + 3]);
            return false;
        }
        bool ok = false;
        p.NombreSuspension = elements[i + 4].toUInt(&ok, 10);
        // Text that is empty, negative or not a number fails the conversion and refuses the whole
        // load rather than passing as 0.
        if (!ok) {
            Refuser(elements[i + 4]);
            return false;
        }
        FPostes.push_back(p);
    }
    // With 8 items, one machine is read, i stops at 6 and the seventh item, the first of the
    // incomplete group, is named in the error.
    if (i < elements.size()) {
        Refuser(elements[i]);
        return false;
    }
    if (!reste.isEmpty()) {
        Refuser(reste);
        return false;
    }
    return true;
}

bool TPanneauControleSecurite::ChargerSaturations(const QString& AValeur)
{
    QString reste;
    for (const QString& element : ElementsPanneauSecurite(AValeur, reste)) {
        QDateTime moment = QDateTime::fromString(element, u"dd/MM/yyyy HH:mm:ss"_s);
        if (!moment.isValid())
            moment = QDateTime::fromString(element, u"dd/MM/yyyy HH:mm"_s);
        if (!moment.isValid()) {
            Refuser(element);
            return false;
        }
        FSaturations.push_back(moment);
    }
    if (!reste.isEmpty()) {
        Refuser(reste);
        return false;
    }
    return true;
}

std::vector<QDateTime> TPanneauControleSecurite::Saturations() const
{
    std::vector<QDateTime> saturations = FSaturations;
    // Latest first, on a copy, so FSaturations keeps the order of the text.
    std::stable_sort(saturations.begin(), saturations.end(), std::greater<>());
    return saturations;
}

int32_t TPanneauControleSecurite::SetModeTri(int32_t AMode)
{
    // A mode out of range falls back to MTP_Heure. The mode returned is the one in force and may
    // differ from the one asked for.
    FModeTri = AMode >= MTP_Heure && AMode <= MTP_Suspensions ? AMode : MTP_Heure;
    return FModeTri;
}

std::vector<size_t> TPanneauControleSecurite::Lignes() const
{
    std::vector<size_t> lignes(FPostes.size());
    for (size_t i = 0; i < lignes.size(); ++i)
        lignes[i] = i;
    const auto avant = [this](size_t AGauche, size_t ADroite) {
        const TypePointeurAffichageIPPosteConnecte& a = FPostes[AGauche];
        const TypePointeurAffichageIPPosteConnecte& b = FPostes[ADroite];
        switch (FModeTri) {
        case MTP_Heure:
            // Each mode decides only when the two values differ. Ties, and the address mode
            // itself, go on to the address and then the machine name, which keeps the order steady
            // from one refresh to the next.
            if (a.Heure != b.Heure)
                return a.Heure > b.Heure;
            break;
        case MTP_Etat:
            if (a.EnBlackListe != b.EnBlackListe)
                return a.EnBlackListe;
            break;
        case MTP_Suspensions:
            if (a.NombreSuspension != b.NombreSuspension)
                return a.NombreSuspension > b.NombreSuspension;
            break;
        default: break;
        }
        if (CleAdressePanneau(a) != CleAdressePanneau(b))
            return CleAdressePanneau(a) < CleAdressePanneau(b);
        return a.IdentifiantMachine < b.IdentifiantMachine;
    };
    std::stable_sort(lignes.begin(), lignes.end(), avant);
    return lignes;
}

QString TPanneauControleSecurite::TexteAdresse(const TypePointeurAffichageIPPosteConnecte& APoste)
{
    return u"%1.%2.%3.%4"_s.arg(APoste.IP_1).arg(APoste.IP_2).arg(APoste.IP_3).arg(APoste.IP_4);
}

// AIndex is a position in FPostes, as returned by Lignes, and is not checked. Only the address
// mode groups machines sharing an address; the other modes put address and machine on one line.
TypeTexteAdressePoste TPanneauControleSecurite::TexteAdressePoste(size_t AIndex) const
{
    const TypePointeurAffichageIPPosteConnecte& p = FPostes[AIndex];
    const QString adresse = TexteAdresse(p);
    const QString avecMachine = adresse + u" - "_s + p.IdentifiantMachine;
    if (FModeTri != MTP_Adresse)
        return {p.IdentifiantMachine.isEmpty() ? adresse : avecMachine, false, false};
    if (p.IdentifiantMachine.isEmpty())
        return {adresse, true, false};
    const auto memeAdresse = std::count_if(FPostes.begin(), FPostes.end(), [&p](const auto& AAutre) {
        return CleAdressePanneau(AAutre) == CleAdressePanneau(p);
    });
    if (memeAdresse == 1)
        return {avecMachine, false, false};
    return {u"   "_s + p.IdentifiantMachine + u" ("_s + adresse + u')', false, true};
}

QString TPanneauControleSecurite::TexteHeure(const TypePointeurAffichageIPPosteConnecte& APoste)
{
    return APoste.Heure.toString(u"HH:mm"_s);
}

QString TPanneauControleSecurite::TexteDate(const QDateTime& ASaturation)
{
    return ASaturation.toString(u"dd/MM/yyyy"_s);
}

QString TPanneauControleSecurite::TexteHeureSaturation(const QDateTime& ASaturation)
{
    return ASaturation.toString(u"HH:mm:ss"_s);
}

} // namespace orv
