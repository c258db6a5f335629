/*
 * Scores peers by the outcome of their events and decides whether a peer may go on.
 * CompterEvenement turns an outcome into points, and Points applies them to a record in FPairs and
 * lists it at the limit; AutoriserEvenementAdresse checks the address categories, then
 * EstEnBlackList, which also releases a peer whose delay has run out. Each record in FPairs is
 * mirrored by one entry in FAgePropres or FAgeListes, and Creer, Dater, ChangerEtat and Supprimer
 * keep the two sides in step. Event kinds must be declared before their outcomes count. No lock is
 * taken, and even asking about a peer can change the records.
 */
#include "network/BlackListageClientServeur.h"

#include "foundation/I_JournalEvenements.h"
#include "foundation/JournalEvenements.h"
#include "network/HorlogeReseau.h"
#include "network/KXIPAddress.h"
#include "platform/text/Collation.h"
#include "platform/text/Format.h"

#include <QHash>
#include <arpa/inet.h>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

using Categorie = TypeParametreSecuriteClientServeur;

int64_t EnMillisecondes(TDateTime ADate)
{
    // A TDateTime counts days, so two minutes, 2/1440 of a day, gives 120000 ms. Rounding rather
    // than truncating keeps a fraction stored just under a whole millisecond from losing one.
    return std::llround(double(ADate) * MSecsPerDay);
}

// The inverse of AdresseDe: the highest byte is the first octet of the written form.
void Octets(uint32_t AAdresse, TypeBlackListageCSIP& AArticle)
{
    AArticle.IP_1 = AAdresse >> 24;
    AArticle.IP_2 = (AAdresse >> 16) & 0xFF;
    AArticle.IP_3 = (AAdresse >> 8) & 0xFF;
    AArticle.IP_4 = AAdresse & 0xFF;
}

QString TexteAdresseListee(const TypeBlackListageCSIP& AArticle)
{
    return QStringLiteral("%1.%2.%3.%4").arg(AArticle.IP_1).arg(AArticle.IP_2).arg(AArticle.IP_3).arg(AArticle.IP_4);
}

} // namespace

bool TClassBlackListageClientServeur::TComparaisonSansCasse::operator()(const QString& AGauche,
                                                                        const QString& ADroite) const
{
    // FEvenements is ordered by this, so two spellings that differ only by case are one key. It
    // must remain a strict ordering: answering true for equal names would break the map.
    return CompareStringLocale(AGauche, ADroite, NORM_IGNORECASE) < 0;
}

// Has to agree with the equality of TypeClef. A null and an empty QString compare equal, and
// isEmpty treats both alike, so they reach the same record.
size_t TClassBlackListageClientServeur::THachageClef::operator()(const TypeClef& AClef) const noexcept
{
    // Address records, the most looked up, have no identifier to hash.
    const size_t adresse = std::hash<uint32_t>()(AClef.Adresse);
    return AClef.Identifiant.isEmpty() ? adresse : adresse ^ (size_t(qHash(AClef.Identifiant)) * 0x9E3779B97F4A7C15ull);
}

TClassBlackListageClientServeur::TClassBlackListageClientServeur()
{
    // The limits are left at 0 here, and Points lists a record as soon as its points are >= the
    // limit. Until a limit is set, the first event counted for an ordinary peer lists it.
    FDelaiSortieBlackList[Indice(Genre::EntiteIP)] = EncodeTime(0, 2, 0, 0);
    FDelaiSortieBlackList[Indice(Genre::EntiteMachine)] = EncodeTime(0, 1, 0, 0);
    FDelaiDePermanenceDansLaBlackListe = EncodeTime(0, 10, 0, 0);
}

uint32_t TClassBlackListageClientServeur::AdresseDe(const QString& AIp)
{
    uint32_t ip1 = 0, ip2 = 0, ip3 = 0, ip4 = 0;
    TIPAddress::Parse(AIp, ip1, ip2, ip3, ip4);
    return (ip1 << 24) | (ip2 << 16) | (ip3 << 8) | ip4;
}

int64_t TClassBlackListageClientServeur::DelaiMs(TDateTime ADelai)
{
    return EnMillisecondes(ADelai);
}

// ---- grants

void TClassBlackListageClientServeur::AutorisationIP(const QString& AIP, Categorie APrivilege)
{
    // The category is the index into FOctrois, which has ten slots for the values 0 to 9; a new
    // category needs a larger array.
    FOctrois[size_t(APrivilege)].Adresses.insert(AdresseDe(AIP));
}

void TClassBlackListageClientServeur::AutorisationPlageIP(const QString& AIPDebut, const QString& AIPFin,
                                                          Categorie APrivilege)
{
    uint32_t debut = AdresseDe(AIPDebut);
    uint32_t fin = AdresseDe(AIPFin);
    if (debut > fin)
        std::swap(debut, fin);
    auto& plages = FOctrois[size_t(APrivilege)].Plages;
    // Inserting at the upper bound keeps the ranges sorted by start, which DansOctrois relies on
    // to stop early. Overlapping and repeated ranges are kept as given, not merged.
    plages.insert(std::upper_bound(plages.begin(), plages.end(), std::make_pair(debut, fin)), {debut, fin});
}

void TClassBlackListageClientServeur::InterdictionApplication(Categorie APrivilege, Categorie AInterdiction)
{
    FInterdictionsApplications.emplace_back(APrivilege, AInterdiction);
}

// Clears grants and application rules together; peer records and their points stay.
void TClassBlackListageClientServeur::EffacerIP()
{
    FOctrois = {};
    FInterdictionsApplications.clear();
}

bool TClassBlackListageClientServeur::DansOctrois(uint32_t AAdresse, Categorie ACategorie) const
{
    const TypeOctroisCategorie& octrois = FOctrois[size_t(ACategorie)];
    if (octrois.Adresses.contains(AAdresse))
        return true;
    // Sorted by their start: none after the address can hold it.
    for (const auto& [debut, fin] : octrois.Plages) {
        // With ranges 10-20 and 30-40, address 25 fails the end test of the first and stops at the
        // second. A range that ends too early does not stop the search, since a later one that
        // overlaps it may reach further.
        if (debut > AAdresse)
            break;
        if (AAdresse <= fin)
            return true;
    }
    return false;
}

// The mode makes one category universal: when managing by prohibition every address counts as
// controlled, otherwise every address counts as forbidden. The other categories, and the one of
// the two that the mode leaves alone, depend on the grants.
bool TClassBlackListageClientServeur::DansCategorie(uint32_t AAdresse, Categorie ACategorie) const
{
    if (ACategorie == Categorie::ParametreSecuriteClientServeur_AdresseControlee && FGererParInterdiction)
        return true;
    if (ACategorie == Categorie::ParametreSecuriteClientServeur_AdresseInderdite && !FGererParInterdiction)
        return true;
    return DansOctrois(AAdresse, ACategorie);
}

bool TClassBlackListageClientServeur::EstDansCategorie(const QString& AIp, Categorie ACategorie) const
{
    return DansCategorie(AdresseDe(AIp), ACategorie);
}

bool TClassBlackListageClientServeur::EstPrivilegiee(uint32_t AAdresse) const
{
    return DansCategorie(AAdresse, Categorie::ParametreSecuriteClientServeur_AdressePrivilegiee);
}

// A client is accepted unless a rule forbids its category to act as a client, whereas HTTP servers
// and relays need a grant once filtering is on. Categories go through DansCategorie, so the mode
// matters: when managing by prohibition, such a rule on controlled addresses refuses every client.
bool TClassBlackListageClientServeur::ClientAutorise(uint32_t AAdresse) const
{
    for (const auto& [categorie, interdiction] : FInterdictionsApplications)
        if (interdiction == Categorie::ParametreSecuriteClientServeur_AdresseClient &&
            DansCategorie(AAdresse, categorie))
            return false;
    return true;
}

bool TClassBlackListageClientServeur::EstUneIPServeurAutorise(const QString&) const
{
    return true;
}

bool TClassBlackListageClientServeur::EstUneIPServeurHttpAutorise(const QString& AIp) const
{
    return !FFiltrageDesApplications ||
           DansCategorie(AdresseDe(AIp), Categorie::ParametreSecuriteClientServeur_AdresseServeurHttp);
}

bool TClassBlackListageClientServeur::EstUneIPRelaisAutorise(const QString& AIp) const
{
    return !FFiltrageDesApplications ||
           DansCategorie(AdresseDe(AIp), Categorie::ParametreSecuriteClientServeur_AdresseRelais);
}

bool TClassBlackListageClientServeur::EstUneIPServiceWebAutorise(const QString&) const
{
    return true;
}

bool TClassBlackListageClientServeur::EstUneIPClientAutorise(const QString& AIp) const
{
    return !FFiltrageDesApplications || ClientAutorise(AdresseDe(AIp));
}

// ---- event kinds

void TClassBlackListageClientServeur::DeclarerEvenement(const QString& ANomEvenement, bool AMachine, bool AIp,
                                                        uint32_t AMalus, uint32_t ABonus)
{
    auto trouve = FEvenements.find(ANomEvenement);
    // Redeclaring under another case changes the settings but keeps the first spelling of the
    // name. Points already counted are not recomputed.
    if (trouve == FEvenements.end())
        trouve = FEvenements.emplace(ANomEvenement, TypeBlackListageCSEvenement{ANomEvenement}).first;
    trouve->second.Machine = AMachine;
    trouve->second.Ip = AIp;
    trouve->second.Malus = AMalus;
    trouve->second.Bonus = ABonus;
}

// ---- peer records

TClassBlackListageClientServeur::TypeTablePairs::iterator TClassBlackListageClientServeur::Creer(const TypeClef& AClef,
                                                                                                 TDateTime ADate)
{
    // The key must be absent. On an existing record the new Numero would replace the old one and
    // leave an age entry that nothing could find again.
    auto [pair, cree] = FPairs.try_emplace(AClef);
    TypePair& p = pair->second;
    Octets(AClef.Adresse, p.Article);
    p.Article.IdentifiantMachine = AClef.Identifiant;
    p.Article.DateDeDernierEvenement = ADate;
    p.Numero = FNumeroSuivant++;
    p.Date = EnMillisecondes(ADate);
    // A new record is not black-listed, so it starts in FAgePropres. The pointer to its key stays
    // valid when FPairs grows, because rehashing an unordered_map does not move its elements.
    FAgePropres.emplace(TypeAge{p.Date, p.Numero}, &pair->first);
    return pair;
}

void TClassBlackListageClientServeur::Dater(TypePair& APair, const TypeClef& AClef, TDateTime ADate)
{
    TypeOrdreAge& ordre = OrdreDe(APair);
    // The entry is removed before the date changes, since the old date is part of the key needed
    // to find it. Numero stays, so records dated in the same millisecond keep their creation
    // order.
    ordre.erase(TypeAge{APair.Date, APair.Numero});
    APair.Date = EnMillisecondes(ADate);
    APair.Article.DateDeDernierEvenement = ADate;
    ordre.emplace(TypeAge{APair.Date, APair.Numero}, &AClef);
}

void TClassBlackListageClientServeur::ChangerEtat(TypePair& APair, const TypeClef& AClef, bool AEnBlacklist)
{
    if (APair.Article.EnBlacklist == AEnBlacklist)
        return;
    // OrdreDe picks the map from EnBlacklist, so the removal has to come before the flag changes
    // and the insertion after it. Otherwise the entry would stay behind in the wrong order.
    OrdreDe(APair).erase(TypeAge{APair.Date, APair.Numero});
    APair.Article.EnBlacklist = AEnBlacklist;
    OrdreDe(APair).emplace(TypeAge{APair.Date, APair.Numero}, &AClef);
}

void TClassBlackListageClientServeur::Supprimer(TypeTablePairs::iterator APair)
{
    // The age entry goes first: finding it needs the record, and it points to the key that the
    // next step destroys.
    OrdreDe(APair->second).erase(TypeAge{APair->second.Date, APair->second.Numero});
    FPairs.erase(APair);
}

// Only the count moves. An address that is black-listed stays so, and its last event keeps its
// date.
void TClassBlackListageClientServeur::RendrePoints(const TypeClef& AClef, uint32_t APoints)
{
    const auto adresse = FPairs.find(TypeClef{AClef.Adresse, QString()});
    if (adresse == FPairs.end())
        return;
    uint32_t& points = adresse->second.Article.PointBlackList;
    points = points > APoints ? points - APoints : 0;
}

// Drops at most one record per call, so the unforced form costs little on each question about a
// peer. Only the head of each order is examined, as it is the oldest there.
void TClassBlackListageClientServeur::Evincer(bool AForcer)
{
    const TypeOrdreAge* ordre = nullptr;
    if (AForcer) {
        ordre = FAgePropres.empty() ? &FAgeListes : &FAgePropres;
    } else {
        // The oldest of all, from whichever order holds it.
        if (FAgePropres.empty() && FAgeListes.empty())
            return;
        if (FAgeListes.empty())
            ordre = &FAgePropres;
        else if (FAgePropres.empty())
            ordre = &FAgeListes;
        else
            ordre = FAgePropres.begin()->first < FAgeListes.begin()->first ? &FAgePropres : &FAgeListes;
    }
    if (ordre->empty())
        return;
    // The age order's key is the last event: nothing to look up while the oldest may stay.
    if (!AForcer && EnMillisecondes(MaintenantReseau()) - ordre->begin()->first.first <=
                        DelaiMs(FDelaiDePermanenceDansLaBlackListe))
        return;
    // The key is copied because Supprimer destroys the one the age entry points to, while
    // RendrePoints still needs the address.
    const TypeClef clef = *ordre->begin()->second;
    const auto pair = FPairs.find(clef);
    const uint32_t points = pair->second.Article.PointBlackList;
    Supprimer(pair);
    if (!clef.Identifiant.isEmpty())
        RendrePoints(clef, points);
}

// Not a plain question: it may evict the oldest record and it ends a listing whose delay is over.
// The release happens here when the peer is next asked about, or in PurgerBlackList, with no timer
// involved.
bool TClassBlackListageClientServeur::EstEnBlackList(uint32_t AAdresse, Genre AGenre, const QString& AIdentifiant)
{
    if (FDesactiverLaBlackListe)
        return false;
    Evincer(false);
    const TypeClef clef{AAdresse, AGenre == Genre::EntiteMachine ? AIdentifiant : QString()};
    const auto trouve = FPairs.find(clef);
    if (trouve == FPairs.end() || !trouve->second.Article.EnBlacklist)
        return false;
    TypePair& pair = trouve->second;
    const TDateTime maintenant = MaintenantReseau();
    // The bound is inclusive: with the two-minute delay of an address, the peer is still refused
    // at 120000 ms and released at 120001.
    if (EnMillisecondes(maintenant) - pair.Date <= DelaiMs(FDelaiSortieBlackList[Indice(AGenre)]))
        return true;

    // Both values are taken before the record changes, to work out what a machine gives back to
    // its address. With 12 points and an exit value of 4, the address record loses 8, unless it is
    // itself black-listed, in which case Points leaves it alone.
    const uint32_t anciens = pair.Article.PointBlackList;
    const uint32_t sortie = FValeurSortieBlacklistage[Indice(AGenre)];
    ChangerEtat(pair, trouve->first, false);
    // The peer restarts from the exit value, not from zero. With a limit of 10 and an exit value
    // of 6, one failure worth 4 lists it again.
    pair.Article.PointBlackList = sortie;
    Dater(pair, trouve->first, maintenant);
    const TypeBlackListageCSIP article = pair.Article;
    Journaliser(BlackListageClientServeur_RS_Deblacklistage(), BlackListageClientServeur_RS_DelaiDepasse(), article);
    // An exit value above the points left gives nothing back, rather than wrapping around.
    if (AGenre == Genre::EntiteMachine)
        Points(AAdresse, Genre::EntiteIP, QString(), anciens > sortie ? anciens - sortie : 0, false, false,
               BlackListageClientServeur_RS_DelaiDepasse());
    return false;
}

// Finds or creates the record, applies the points, lists it at the limit, then enforces the bound
// on records. AMajDate is false for corrections, which are not events of the peer and so do not
// make an existing record younger.
void TClassBlackListageClientServeur::Points(uint32_t AAdresse, Genre AGenre, QString AIdentifiant, uint32_t APoints,
                                             bool AAjouter, bool AMajDate, const QString& ARaison)
{
    // In address-only mode a machine's points fall on the address record. CompterEvenement skips
    // its machine call in that mode, so an event is not counted twice there.
    if (FBLackListageUniquementParIP) {
        AIdentifiant.clear();
        AGenre = Genre::EntiteIP;
    }
    if (AGenre == Genre::EntiteIP)
        AIdentifiant.clear();
    const TypeClef clef{AAdresse, AIdentifiant};
    const TDateTime maintenant = MaintenantReseau();
    auto trouve = FPairs.find(clef);
    bool cree = false;

    // A privileged peer, or any peer while the list is disabled, still gets a record, held at zero
    // and released. NombreEntreeEnBlackList keeps its past value.
    if (FDesactiverLaBlackListe || EstPrivilegiee(AAdresse)) {
        if (trouve == FPairs.end()) {
            trouve = Creer(clef, maintenant);
            cree = true;
        }
        TypePair& pair = trouve->second;
        pair.Article.PointBlackList = 0;
        ChangerEtat(pair, trouve->first, false);
        if (AMajDate)
            Dater(pair, trouve->first, maintenant);
    } else if (trouve != FPairs.end()) {
        TypePair& pair = trouve->second;
        // While listed, a record ignores failures, successes and cancellations alike. Its date
        // therefore stays that of its last event before the listing took hold, and further
        // attempts do not prolong the delay.
        if (pair.Article.EnBlacklist)
            return;
        uint32_t& points = pair.Article.PointBlackList;
        // The test is made before adding, so the sum stops at UINT32_MAX instead of wrapping to a
        // small number below the limit. Subtraction stops at 0 in the same way: 3 points less 5
        // leave 0.
        if (AAjouter)
            points = points > UINT32_MAX - APoints ? UINT32_MAX : points + APoints;
        else
            points = points > APoints ? points - APoints : 0;
        if (points >= FLimiteBlackListage[Indice(AGenre)]) {
            ChangerEtat(pair, trouve->first, true);
            ++pair.Article.NombreEntreeEnBlackList;
            Journaliser(BlackListageClientServeur_RS_Blacklistage(), ARaison, pair.Article);
        }
        if (AMajDate)
            Dater(pair, trouve->first, maintenant);
    } else {
        trouve = Creer(clef, maintenant);
        cree = true;
        TypePair& pair = trouve->second;
        // A bonus or a cancellation for an unknown peer starts it at 0; no credit is kept against
        // later failures.
        pair.Article.PointBlackList = AAjouter ? APoints : 0;
        if (pair.Article.PointBlackList >= FLimiteBlackListage[Indice(AGenre)]) {
            ChangerEtat(pair, trouve->first, true);
            pair.Article.NombreEntreeEnBlackList = 1;
            Journaliser(BlackListageClientServeur_RS_Blacklistage(), ARaison, pair.Article);
        }
    }
    // A negative bound is read as 0, since converted directly to size_t it would be huge. With a
    // bound of 500, the 501st record triggers one eviction. This stays last because the new record
    // may be the one dropped, when it is the only one not black-listed, and trouve would then be
    // invalid.
    if (cree && FPairs.size() > size_t(std::max(FLimiteNombreEnregistrementBlackList, 0)))
        Evincer(true);
}

bool TClassBlackListageClientServeur::AutoriserEvenement(const QString& AIp, const QString& AIdentifiantMachine,
                                                         TDateTime& ADelaiSortie)
{
    // The conversion to network order is undone by the callee, so both entry points share one set
    // of checks.
    return AutoriserEvenementAdresse(htonl(AdresseDe(AIp)), AIdentifiantMachine, ADelaiSortie);
}

bool TClassBlackListageClientServeur::AutoriserEvenementAdresse(uint32_t AAdresseReseau,
                                                                const QString& AIdentifiantMachine,
                                                                TDateTime& ADelaiSortie)
{
    const QString identifiant = FBLackListageUniquementParIP ? QString() : AIdentifiantMachine;
    const uint32_t adresse = ntohl(AAdresseReseau);
    // Set before any check, so that every refusal below leaves a delay for the caller. It is the
    // configured delay for the kind of peer, not the time remaining.
    ADelaiSortie = FDelaiSortieBlackList[Indice(identifiant.isEmpty() ? Genre::EntiteIP : Genre::EntiteMachine)];
    // Privilege comes before the other checks, so a privileged address passes even if it also has
    // a forbidden grant.
    if (EstPrivilegiee(adresse))
        return true;
    // Each mode tests the category that depends on grants; DansCategorie answers true for the
    // other one whatever the address.
    if (FGererParInterdiction) {
        if (DansCategorie(adresse, Categorie::ParametreSecuriteClientServeur_AdresseInderdite))
            return false;
    } else if (!DansCategorie(adresse, Categorie::ParametreSecuriteClientServeur_AdresseControlee)) {
        return false;
    }
    // The address is asked about first. If it is listed, the machine record is not examined, and
    // so not released, on this call.
    if (EstEnBlackList(adresse, Genre::EntiteIP, QString()))
        return false;
    return identifiant.isEmpty() || !EstEnBlackList(adresse, Genre::EntiteMachine, identifiant);
}

void TClassBlackListageClientServeur::EnregistrerResultatEvenement(const QString& ANomEvenement, const QString& AIp,
                                                                   const QString& AIdentifiantMachine, bool AEchec,
                                                                   const QString& ARaison)
{
    CompterEvenement(ANomEvenement, AIp, AIdentifiantMachine, AEchec, false, ARaison);
}

void TClassBlackListageClientServeur::AnnulerEchecEvenement(const QString& ANomEvenement, const QString& AIp,
                                                            const QString& AIdentifiantMachine)
{
    // Passing a failure selects the malus, and the cancel flag makes it a subtraction that leaves
    // the date of an existing record alone.
    CompterEvenement(ANomEvenement, AIp, AIdentifiantMachine, true, true, QString());
}

void TClassBlackListageClientServeur::CompterEvenement(const QString& ANomEvenement, const QString& AIp,
                                                       const QString& AIdentifiantMachine, bool AEchec, bool AAnnuler,
                                                       const QString& ARaison)
{
    const auto trouve = FEvenements.find(ANomEvenement);
    if (trouve == FEvenements.end())
        return;
    const TypeBlackListageCSEvenement evenement = trouve->second;
    const uint32_t adresse = AdresseDe(AIp);
    // With a malus of 5 and a bonus of 2, a failure adds 5, a success takes off 2 and a cancelled
    // failure takes off 5. A kind that counts both ways applies this to the machine record and to
    // the address record separately.
    const uint32_t points = AEchec ? evenement.Malus : evenement.Bonus;
    const bool ajouter = AEchec && !AAnnuler;
    // Without an identifier a machine record would be the address record itself and count twice.
    if (evenement.Machine && !FBLackListageUniquementParIP && !AIdentifiantMachine.isEmpty())
        Points(adresse, Genre::EntiteMachine, AIdentifiantMachine, points, ajouter, !AAnnuler, ARaison);
    if (evenement.Ip)
        Points(adresse, Genre::EntiteIP, QString(), points, ajouter, !AAnnuler, ARaison);
}

// ---- maintenance and reports

void TClassBlackListageClientServeur::EffacerBlacklist()
{
    // The age orders are emptied first because their entries point to keys held by FPairs.
    FAgePropres.clear();
    FAgeListes.clear();
    FPairs.clear();
}

std::vector<TClassBlackListageClientServeur::TypeClef> TClassBlackListageClientServeur::ClefsParAnciennete() const
{
    std::vector<std::pair<TypeAge, const TypeClef*>> tous(FAgePropres.begin(), FAgePropres.end());
    tous.insert(tous.end(), FAgeListes.begin(), FAgeListes.end());
    // Merges the two orders into one. Numero is unique to a record, so no two ages are equal and
    // the result is fully determined.
    std::sort(tous.begin(), tous.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TypeClef> clefs;
    clefs.reserve(tous.size());
    for (const auto& [age, clef] : tous)
        clefs.push_back(*clef);
    return clefs;
}

std::vector<const TypeBlackListageCSIP*> TClassBlackListageClientServeur::EnregistrementsParAnciennete() const
{
    // The pointers lead into FPairs and last only as long as their records; purging, counting an
    // event or asking about a peer may drop one.
    std::vector<const TypeBlackListageCSIP*> articles;
    for (const TypeClef& clef : ClefsParAnciennete())
        articles.push_back(&FPairs.find(clef)->second.Article);
    return articles;
}

const TypeBlackListageCSIP* TClassBlackListageClientServeur::Enregistrement(const QString& AIp,
                                                                            const QString& AIdentifiantMachine) const
{
    const auto trouve = FPairs.find(TypeClef{AdresseDe(AIp), AIdentifiantMachine});
    return trouve == FPairs.end() ? nullptr : &trouve->second.Article;
}

void TClassBlackListageClientServeur::PurgerBlackList()
{
    // One reading of the clock serves the whole pass, so every record is judged against the same
    // moment.
    const int64_t maintenant = EnMillisecondes(MaintenantReseau());
    for (const TypeClef& clef : ClefsParAnciennete()) {
        // An earlier step may have dropped it.
        const auto trouve = FPairs.find(clef);
        if (trouve == FPairs.end())
            continue;
        TypePair& pair = trouve->second;
        const Genre genre = clef.Identifiant.isEmpty() ? Genre::EntiteIP : Genre::EntiteMachine;
        // Permanence is tested before the exit delay, so a permanence shorter than that delay
        // drops a record while it is still listed.
        if (maintenant - pair.Date > DelaiMs(FDelaiDePermanenceDansLaBlackListe)) {
            // Read before Supprimer, which leaves pair dangling.
            const uint32_t points = pair.Article.PointBlackList;
            Supprimer(trouve);
            if (genre == Genre::EntiteMachine)
                RendrePoints(clef, points);
            continue;
        }
        if (!pair.Article.EnBlacklist || maintenant - pair.Date <= DelaiMs(FDelaiSortieBlackList[Indice(genre)]))
            continue;
        const uint32_t anciens = pair.Article.PointBlackList;
        const uint32_t sortie = FValeurSortieBlacklistage[Indice(genre)];
        ChangerEtat(pair, trouve->first, false);
        // Unlike the release in EstEnBlackList, this one does not date the record, so its
        // permanence still runs from the last event.
        pair.Article.PointBlackList = sortie;
        const TypeBlackListageCSIP article = pair.Article;
        Journaliser(BlackListageClientServeur_RS_Deblacklistage(), BlackListageClientServeur_RS_Purge(), article);
        if (genre == Genre::EntiteMachine)
            Points(clef.Adresse, Genre::EntiteIP, QString(), anciens > sortie ? anciens - sortie : 0, false, false,
                   BlackListageClientServeur_RS_Purge());
    }
}

QString TClassBlackListageClientServeur::ProduireChainePourAffichageBlackListIP()
{
    // The purge comes before the records are collected, because it could delete some that the list
    // points to.
    PurgerBlackList();
    const QString& sep = FSeparateurPourAffichage;
    const QString formatHeure = FormatSettings().ShortTimeFormat;
    QString texte;
    // A record gives six fields: state, address, machine, time, number of listings and points.
    // Each is followed by the separator, the last one included, and an address record leaves the
    // machine field empty.
    for (const TypeBlackListageCSIP* a : EnregistrementsParAnciennete()) {
        texte += (a->EnBlacklist ? BlackListageClientServeur_RS_EnBlackListe()
                                 : BlackListageClientServeur_RS_PasEnBlackListe()) +
                 sep;
        texte += TexteAdresseListee(*a) + sep;
        texte += a->IdentifiantMachine + sep;
        texte += FormatDateTime(formatHeure, a->DateDeDernierEvenement) + sep;
        texte += QString::number(a->NombreEntreeEnBlackList) + sep;
        texte += QString::number(a->PointBlackList) + sep;
    }
    return texte;
}

QString TClassBlackListageClientServeur::ProduireChainePourAffichageHTMLBlackListIP()
{
    PurgerBlackList();
    const QString formatHeure = FormatSettings().ShortTimeFormat;
    QString html = QStringLiteral("<TABLE cellspacing=\"0\" cellpadding=\"0\"><TR align=center>"
                                  "<TD class=titre width=74px>Heure</TD>"
                                  "<TD class=titre width=240px>IP</TD>"
                                  "<TD class=titre width=34px>Etat</TD>"
                                  "<TD class=titre width=48px>Nb. sus.</TD>"
                                  "<TD class=titreborddroit width=48px>Points</TD></TR>");
    for (const TypeBlackListageCSIP* a : EnregistrementsParAnciennete()) {
        html += QStringLiteral("<TR><TD class=contenubordgauche>") +
                FormatDateTime(formatHeure, a->DateDeDernierEvenement) + QStringLiteral("</TD><TD class=contenu>") +
                TexteAdresseListee(*a);
        // The machine identifier is free text, so it is escaped: a less-than sign in it would
        // otherwise be read as markup. The other cells hold numbers, a formatted time or fixed
        // text.
        if (!a->IdentifiantMachine.isEmpty())
            html += QStringLiteral(" - ") + a->IdentifiantMachine.toHtmlEscaped();
        html += QStringLiteral("</TD>");
        html += a->EnBlacklist ? QStringLiteral("<TD align=\"center\" bgcolor=\"#FF0000\" class=contenu>S</TD>")
                               : QStringLiteral("<TD class=contenu>&nbsp;</TD>");
        html += QStringLiteral("<TD align=\"center\" class=contenu>") + QString::number(a->NombreEntreeEnBlackList) +
                QStringLiteral("</TD><TD align=\"center\" class=contenuborddroit>") +
                QString::number(a->PointBlackList) + QStringLiteral("</TD></TR>");
    }
    html += QStringLiteral("</TABLE>");
    return html;
}

void TClassBlackListageClientServeur::Journaliser(const QString& ATitre, const QString& ARaison,
                                                  const TypeBlackListageCSIP& AArticle)
{
    // Without a journal the event goes unrecorded, but the change of state stands.
    const Ref<IJournauxEvenements> journaux = GetJournauxEvenements();
    if (!journaux)
        return;
    // The arguments follow the placeholders of the text: the reason and the machine for the two
    // %s, then the four octets for the %d. Changing the order of either means changing both.
    const QString texte = Format(BlackListageClientServeur_RS_TexteJournal_SSDDDD(),
                                 {ARaison, AArticle.IdentifiantMachine, int32_t(AArticle.IP_1), int32_t(AArticle.IP_2),
                                  int32_t(AArticle.IP_3), int32_t(AArticle.IP_4)});
    journaux->EcrireEvenement(BlackListageClientServeur_RS_CategorieSecurite(), I_JournalEvenements_RS_PrioriteInfo(),
                              ATitre, texte, 1);
}

} // namespace orv
