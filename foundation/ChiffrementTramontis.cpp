#include "foundation/ChiffrementTramontis.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/Collation.h"

#include <QVarLengthArray>
#include <algorithm>

#include <array>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

namespace orv {

namespace {

constexpr int TailleTable = 146;
constexpr int TailleGraine = 4;
constexpr int TailleBloc = 16;

std::mutex& VerrouGraines()
{
    static std::mutex verrou;
    return verrou;
}

TGrainesChiffrementTramontis& GrainesCourantes()
{
    static TGrainesChiffrementTramontis graines = GrainesChiffrementTramontisParDefaut;
    return graines;
}

inline uint16_t Echanger(uint16_t AMot)
{
    return uint16_t((AMot << 8) | (AMot >> 8));
}

// t = A + B + C; C + 1; A takes B; B takes the swapped sum, which is the answer.
inline uint16_t Pas(uint16_t& A, uint16_t& B, uint16_t& C)
{
    const auto t = uint16_t(A + B + C);
    C = uint16_t(C + 1);
    A = B;
    B = Echanger(t);
    return B;
}

class TEtatChiffrement
{
public:
    TEtatChiffrement(const uint8_t* ACle, int ATailleCle)
    {
        const TGrainesChiffrementTramontis graines = GrainesChiffrementTramontis();
        W0 = graines.Mots[0];
        W1 = graines.Mots[1];
        W3 = graines.Mots[2];
        W4 = graines.Mots[3];
        W2 = graines.PremierCompteur;
        W5 = graines.SecondCompteur;
        for (int i = 0; i < ATailleCle; ++i) {
            const uint16_t c = ACle[i];
            uint16_t r = Pas(W0, W1, W2);
            W0 = uint16_t(c + r);
            r = Pas(W0, W4, W2);
            W3 = uint16_t(c + r);
            r = Pas(W3, W1, W2);
            W1 = uint16_t(c + r);
            r = Pas(W3, W4, W2);
            W4 = uint16_t(c + r);
        }
        for (uint16_t& mot : T)
            mot = Pas(W0, W1, W2);
    }

    uint16_t MotSuivant()
    {
        const int j = Pas(W3, W4, W5) % TailleTable;
        const uint16_t sortie = T[size_t(j)];
        T[size_t(j)] = Pas(W0, W1, W2);
        return sortie;
    }

private:
    uint16_t W0 = 0, W1 = 0, W2 = 0, W3 = 0, W4 = 0, W5 = 0;
    std::array<uint16_t, TailleTable> T{};
};

std::mt19937& Generateur()
{
    thread_local std::mt19937 generateur{std::random_device{}()};
    return generateur;
}

} // namespace

void DefinirGrainesChiffrementTramontis(const TGrainesChiffrementTramontis& AGraines)
{
    std::lock_guard verrou(VerrouGraines());
    GrainesCourantes() = AGraines;
}

TGrainesChiffrementTramontis GrainesChiffrementTramontis()
{
    std::lock_guard verrou(VerrouGraines());
    return GrainesCourantes();
}

uint32_t GenererGraineAleatoire()
{
    return uint32_t(Generateur()());
}

void ChiffrerTampon(void* ATampon, int ATaille, const void* ACle, int ATailleCle)
{
    if (ATaille < 0 || ATaille % 2 != 0)
        throw ERangeError(ChiffrementTramontis_RS_TamponTailleImpaire());
    if (ATaille == 0)
        return;
    TEtatChiffrement etat(static_cast<const uint8_t*>(ACle), ATailleCle);
    auto* octets = static_cast<uint8_t*>(ATampon);
    for (int i = 0; i < ATaille; i += 2) {
        const uint16_t cle = etat.MotSuivant();
        octets[i] = uint8_t(octets[i] ^ (cle & 0xFF));
        octets[i + 1] = uint8_t(octets[i + 1] ^ (cle >> 8));
    }
}

QByteArray ChiffrerOctetsAvecGraine(const QByteArray& AClair, uint32_t AGraine)
{
    const int bourrage = TailleBloc - int(AClair.size() % TailleBloc);
    QByteArray chiffre(TailleGraine + AClair.size() + bourrage, char(bourrage));
    const std::array<uint8_t, TailleGraine> graine{uint8_t(AGraine), uint8_t(AGraine >> 8), uint8_t(AGraine >> 16),
                                                   uint8_t(AGraine >> 24)};
    std::memcpy(chiffre.data(), graine.data(), TailleGraine);
    if (!AClair.isEmpty())
        std::memcpy(chiffre.data() + TailleGraine, AClair.constData(), size_t(AClair.size()));
    ChiffrerTampon(chiffre.data() + TailleGraine, int(chiffre.size()) - TailleGraine, graine.data(), TailleGraine);
    return chiffre;
}

void ChiffrerOctets(const QByteArray& AClair, QByteArray& AChiffre)
{
    AChiffre = ChiffrerOctetsAvecGraine(AClair, GenererGraineAleatoire());
}

bool TryDechiffrerOctets(const QByteArray& AChiffre, QByteArray& AClair)
{
    AClair.clear();
    const qsizetype tailleCorps = AChiffre.size() - TailleGraine;
    if (tailleCorps < TailleBloc || tailleCorps % TailleBloc != 0)
        return false;
    QByteArray corps = AChiffre.mid(TailleGraine);
    ChiffrerTampon(corps.data(), int(corps.size()), AChiffre.constData(), TailleGraine);
    const int bourrage = uint8_t(corps.back());
    if (bourrage < 1 || bourrage > TailleBloc)
        return false;
    for (qsizetype i = corps.size() - bourrage; i < corps.size(); ++i)
        if (uint8_t(corps[i]) != bourrage)
            return false;
    corps.chop(bourrage);
    AClair = std::move(corps);
    return true;
}

qsizetype DechiffrerOctetsDans(const QByteArray& AChiffre, char* ATampon, qsizetype ATaille)
{
    const qsizetype tailleCorps = AChiffre.size() - TailleGraine;
    if (tailleCorps < TailleBloc || tailleCorps % TailleBloc != 0 || tailleCorps > ATaille)
        return -1;
    std::memcpy(ATampon, AChiffre.constData() + TailleGraine, size_t(tailleCorps));
    ChiffrerTampon(ATampon, int(tailleCorps), AChiffre.constData(), TailleGraine);
    const int bourrage = uint8_t(ATampon[tailleCorps - 1]);
    if (bourrage < 1 || bourrage > TailleBloc)
        return -1;
    for (qsizetype i = tailleCorps - bourrage; i < tailleCorps; ++i)
        if (uint8_t(ATampon[i]) != bourrage)
            return -1;
    return tailleCorps - bourrage;
}

bool ValeurDechiffrable(const QByteArray& AChiffre)
{
    // A loaded base checks every stored login and password: most fit on the stack.
    QVarLengthArray<char, 256> corps(std::max<qsizetype>(1, AChiffre.size()));
    const bool valide = DechiffrerOctetsDans(AChiffre, corps.data(), corps.size()) >= 0;
    // The clear text of a password does not stay behind.
    ::explicit_bzero(corps.data(), size_t(corps.size()));
    return valide;
}

void DechiffrerOctets(const QByteArray& AChiffre, QByteArray& AClair)
{
    if (!TryDechiffrerOctets(AChiffre, AClair))
        throw Exception(ChiffrementTramontis_RS_ErreurDechiffrement());
}

void ChiffrerChaine(const QString& ATexte, QByteArray& AChiffre)
{
    ChiffrerOctets(ATexte.toUtf8(), AChiffre);
}

bool TryDechiffrerChaine(const QByteArray& AChiffre, QString& ATexte)
{
    QByteArray clair;
    if (!TryDechiffrerOctets(AChiffre, clair)) {
        ATexte.clear();
        return false;
    }
    ATexte = QString::fromUtf8(clair);
    return true;
}

void DechiffrerChaine(const QByteArray& AChiffre, QString& ATexte)
{
    if (!TryDechiffrerChaine(AChiffre, ATexte))
        throw Exception(ChiffrementTramontis_RS_ErreurDechiffrement());
}

int ComparerValeursChiffrees(const QByteArray& AGauche, const QByteArray& ADroite, uint32_t AModeComparaison)
{
    if (AGauche.isSharedWith(ADroite) || AGauche == ADroite)
        return 0;
    QString gauche;
    QString droite;
    DechiffrerChaine(AGauche, gauche);
    DechiffrerChaine(ADroite, droite);
    return CompareStringLocale(gauche, droite, AModeComparaison);
}

void DechiffrerTamponV1(const void* ATampon, int ATaille, void* ASortie, int ATailleSortie)
{
    const int tailleCorps = ATaille - TailleGraine;
    if (!ATampon || tailleCorps < 0 || tailleCorps % 2 != 0 || tailleCorps > ATailleSortie ||
        (tailleCorps > 0 && !ASortie))
        throw Exception(ChiffrementTramontis_RS_ErreurDechiffrement());
    if (tailleCorps == 0)
        return;
    const auto* octets = static_cast<const uint8_t*>(ATampon);
    std::memcpy(ASortie, octets + TailleGraine, size_t(tailleCorps));
    ChiffrerTampon(ASortie, tailleCorps, octets, TailleGraine);
}

QString DechiffrerChaineV1(const void* ATampon, int ATaille)
{
    const int tailleCorps = std::max(0, ATaille - TailleGraine);
    std::vector<char16_t> caracteres(size_t(tailleCorps / 2) + 1, u'\0');
    DechiffrerTamponV1(ATampon, ATaille, caracteres.data(), tailleCorps);
    size_t longueur = 0;
    while (longueur < caracteres.size() && caracteres[longueur] != u'\0')
        ++longueur;
    return QString::fromUtf16(caracteres.data(), qsizetype(longueur));
}

} // namespace orv
