#include "network/AdmissionAvantAuthentification.h"

#include "network/ConstantesProtocole.h"
#include "network/HorlogeReseau.h"

#include <algorithm>
#include <cmath>

namespace orv {

TAdmissionAvantAuthentification TAdmissionAvantAuthentification::ParDefaut()
{
    TAdmissionAvantAuthentification admission;
    admission.SetTramesAdresse(RafaleTramesAdresseAvantAuthentificationDefaut,
                               TramesAdresseParSecondeAvantAuthentificationDefaut);
    admission.SetTramesBoucle(RafaleTramesBoucleAvantAuthentificationDefaut,
                              TramesBoucleParSecondeAvantAuthentificationDefaut);
    admission.SetPartBoucleAdresse(RafalePartBoucleAdresseDefaut);
    return admission;
}

double TAdmissionAvantAuthentification::PartParSeconde() const
{
    // The loop's rate shared among the addresses that drew on it lately: a crowd of a thousand
    // addresses leaves each a few frames a second. A login gives its frames back, so an address
    // needs its share only for the handshakes under way and the connections that never log in.
    return double(FParSecondeBoucle) / double(std::max<size_t>(1, FAdresses.size()));
}

void TAdmissionAvantAuthentification::Remplir(TypeAdresse& AAdresse, TDateTime AMaintenant, double APartParSeconde) const
{
    const auto ecart = double(std::max<int64_t>(0, EcartMillisecondes(AAdresse.Le, AMaintenant)));
    AAdresse.Le = AMaintenant;
    AAdresse.Trames = std::min(double(FRafaleAdresse), AAdresse.Trames + ecart * FParSecondeAdresse / 1000.0);
    AAdresse.Part = std::min(double(FRafalePart), AAdresse.Part + ecart * APartParSeconde / 1000.0);
}

double TAdmissionAvantAuthentification::TramesBoucle(TDateTime AMaintenant) const
{
    if (FBoucleLe == TDateTime())
        return FTramesBoucle;
    const auto ecart = double(std::max<int64_t>(0, EcartMillisecondes(FBoucleLe, AMaintenant)));
    return std::min(double(FRafaleBoucle), FTramesBoucle + ecart * FParSecondeBoucle / 1000.0);
}

int64_t TAdmissionAvantAuthentification::AttenteBoucleMs(uint32_t APoids, TDateTime AMaintenant) const
{
    const double manque = double(APoids) - TramesBoucle(AMaintenant);
    if (FRafaleBoucle == 0 || manque <= 0)
        return 0;
    if (FParSecondeBoucle == 0)
        return -1;
    return int64_t(std::ceil(manque * 1000.0 / FParSecondeBoucle));
}

double TAdmissionAvantAuthentification::AttenteAdresseEntiereMs(uint32_t AAdresse, TDateTime AMaintenant) const
{
    const auto entree = FAdresses.find(AAdresse);
    if (FRafaleAdresse == 0 || entree == FAdresses.end())
        return 0;
    TypeAdresse adresse = entree->second;
    Remplir(adresse, AMaintenant, PartParSeconde());
    return std::max(0.0, double(FRafaleAdresse) - adresse.Trames) * MsParTrameAdresse();
}

void TAdmissionAvantAuthentification::RemplirBoucle(TDateTime AMaintenant)
{
    FTramesBoucle = TramesBoucle(AMaintenant);
    FBoucleLe = AMaintenant;
}

bool TAdmissionAvantAuthentification::Admissible(uint32_t AAdresse, uint32_t APoids, TDateTime AMaintenant) const
{
    if (FRafaleAdresse == 0 && FRafaleBoucle == 0)
        return true;
    TypeAdresse adresse{double(FRafaleAdresse), double(FRafalePart), AMaintenant};
    if (const auto entree = FAdresses.find(AAdresse); entree != FAdresses.end()) {
        adresse = entree->second;
        Remplir(adresse, AMaintenant, PartParSeconde());
    }
    const double poids = APoids;
    if (FRafaleAdresse > 0 && adresse.Trames < poids)
        return false;
    // The loop's allowance spent: only the addresses within their share go on.
    return FRafaleBoucle == 0 || adresse.Part >= poids || TramesBoucle(AMaintenant) >= poids;
}

bool TAdmissionAvantAuthentification::Admettre(uint32_t AAdresse, uint32_t APoids, TDateTime AMaintenant,
                                               const std::function<bool()>& AEstPrivilegiee)
{
    const bool parAdresse = FRafaleAdresse > 0;
    const bool parBoucle = FRafaleBoucle > 0;
    if (!parAdresse && !parBoucle)
        return true;
    if (!Admissible(AAdresse, APoids, AMaintenant) && !(AEstPrivilegiee && AEstPrivilegiee()))
        return false;
    const auto [entree, nouvelle] = FAdresses.try_emplace(AAdresse);
    TypeAdresse& adresse = entree->second;
    if (nouvelle)
        adresse = TypeAdresse{double(FRafaleAdresse), double(FRafalePart), AMaintenant};
    else
        Remplir(adresse, AMaintenant, PartParSeconde());
    const double poids = APoids;
    if (parBoucle) {
        RemplirBoucle(AMaintenant);
        FTramesBoucle = std::max(FTramesBoucle - poids, -double(FRafaleBoucle));
        adresse.Part = std::max(0.0, adresse.Part - poids);
    }
    // A privileged address past its allowance is held to its connections' bounds alone.
    if (parAdresse && adresse.Trames >= poids)
        adresse.Trames -= poids;
    return true;
}

void TAdmissionAvantAuthentification::Rendre(uint32_t AAdresse, double ATrames)
{
    const auto entree = FAdresses.find(AAdresse);
    if (entree == FAdresses.end())
        return;
    entree->second.Trames = std::min(double(FRafaleAdresse), entree->second.Trames + ATrames);
    entree->second.Part = std::min(double(FRafalePart), entree->second.Part + ATrames);
}

bool TAdmissionAvantAuthentification::Oublier(TDateTime AMaintenant, size_t AMax)
{
    // At the rate of the addresses followed before any is forgotten, the whole round long; a
    // crowd come since the round began lowers it: the round goes on over many turns of the loop,
    // and the rate of the few followed when it began would give a crowd come meanwhile its
    // shares back whole, past the loop's allowance.
    if (FOubliSeau == 0)
        FOubliPartParSeconde = PartParSeconde();
    else
        FOubliPartParSeconde = std::min(FOubliPartParSeconde, PartParSeconde());
    // A bucket at a time, from the one the last piece stopped at: a table grown meanwhile has
    // moved its addresses, and those passed over are looked at in the next round. Empty buckets
    // cost a little too: the table keeps its buckets once its crowd is forgotten.
    const size_t seauxMax = AMax > SIZE_MAX / 16 ? SIZE_MAX : 16 * std::max<size_t>(1, AMax);
    size_t vues = 0;
    size_t seaux = 0;
    while (FOubliSeau < FAdresses.bucket_count()) {
        const size_t taille = FAdresses.bucket_size(FOubliSeau);
        if (vues + taille > AMax && (vues > 0 || seaux > 0))
            return false;
        if (seaux >= seauxMax)
            return false;
        FOubliees.clear();
        for (auto entree = FAdresses.begin(FOubliSeau); entree != FAdresses.end(FOubliSeau); ++entree) {
            Remplir(entree->second, AMaintenant, FOubliPartParSeconde);
            if (entree->second.Trames >= double(FRafaleAdresse) && entree->second.Part >= double(FRafalePart))
                FOubliees.push_back(entree->first);
        }
        for (const uint32_t adresse : FOubliees)
            FAdresses.erase(adresse);
        vues += taille;
        ++seaux;
        ++FOubliSeau;
    }
    FOubliSeau = 0;
    return true;
}

double TAdmissionAvantAuthentification::PartAdresse(uint32_t AAdresse) const
{
    const auto entree = FAdresses.find(AAdresse);
    return entree == FAdresses.end() ? double(FRafalePart) : entree->second.Part;
}

} // namespace orv
