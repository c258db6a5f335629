#pragma once
// Trees of named, typed values addressed by dotted paths ("a.b.c", names compared without
// case), bound to program variables in both directions, copied, merged, and read and written
// by savers.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"
#include "platform/stream/Stream.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(Proprietes_RS_TypeMismatch_DD, u"Type mismatch : %d attendu %d trouvé")
ORV_RESOURCESTRING(Proprietes_RS_ProprieteNonTrouvee_S, u"Propriété non trouvée : %s")
ORV_RESOURCESTRING(Proprietes_RS_IndexHorsLimites_D, u"Index propriété hors limites (%d)")
ORV_RESOURCESTRING(Proprietes_RS_SeparateurMalPlace_SS, u"Séparateur \"%s\" mal placé dans \"%s\"")
ORV_RESOURCESTRING(Proprietes_RS_PathInvalideLecture_DD,
                   u"Path invalide : sous-propriété de type %d et non %d (tvProprietes)")
ORV_RESOURCESTRING(Proprietes_RS_PathInvalideEcriture_DD,
                   u"Path invalide : sous-propriete de type %d et non %d (tvProprietes)")
ORV_RESOURCESTRING(Proprietes_RS_Doublons, u"La liste de chaînes n'autorise pas les doublons")

ORV_EXCEPTION(EExceptionPropriete, Exception)
ORV_EXCEPTION(EExceptionProprieteTypeMismatch, EExceptionPropriete)
ORV_EXCEPTION(EExceptionProprieteInexistante, EExceptionPropriete)
ORV_EXCEPTION(EExceptionProprietePathInvalide, EExceptionPropriete)
ORV_EXCEPTION(EExceptionSauvegardeur, EExceptionPropriete)

enum TypeTypeProp : uint8_t {
    tvInteger,
    tvCardinal,
    tvInt64,
    tvExtended,
    tvString,
    tvBoolean,
    tvProprietes,
    tvSet,
    tvBlob,
    tvTDateTime
};

using TypeByteSet = std::array<uint8_t, 32>;

class TProprietes;

// A value with its kind. A value held in a tree (SeraFinalise True) owns nothing; a value made
// from a plain value (SeraFinalise False) owns its sub-list or blob until something consumes
// it (a tree storing it, or Finaliser).
struct TypeValeurProp
{
    QByteArray VString; // UTF-8
    bool SeraFinalise = false;
    TypeTypeProp TypeProp = tvInteger;
    int64_t VInt64 = 0; // tvInteger, tvCardinal and tvInt64
    long double VExtended = 0;
    double VTDateTime = 0;
    bool VBoolean = false;
    TypeByteSet VSet{};
    TProprietes* VProprietes = nullptr;
    uint8_t* VBuffer = nullptr;
    int32_t VTaille = 0;

    static TypeValeurProp De(int32_t AValeur);
    static TypeValeurProp DeCardinal(uint32_t AValeur);
    static TypeValeurProp De(int64_t AValeur);
    static TypeValeurProp De(long double AValeur);
    static TypeValeurProp DeDateTime(double AValeur);
    static TypeValeurProp De(const QString& AValeur);
    static TypeValeurProp De(bool AValeur);
    // Takes AValeur over.
    static TypeValeurProp De(TProprietes* AValeur);

    int32_t VersInteger() const;
    uint32_t VersCardinal() const;
    int64_t VersInt64() const;
    long double VersExtended() const;
    double VersTDateTime() const;
    QString VersString() const;
    bool VersBoolean() const;
    TProprietes* VersProprietes() const;
    TypeByteSet VersSet() const;
    std::vector<int32_t> VersIntegers() const;
    QStringList VersStrings() const;

    void Verifier(TypeTypeProp AAttendu) const;
    // Frees the sub-list or the blob and clears the reference.
    void Finaliser();
};

// Comparison as the trees compare values (operands made from plain values are finalised).
bool EgalitePropriete(TypeValeurProp A, TypeValeurProp B);

enum TypeSensLiaison { sLire, sEcrire };

class TProprietes : public TObject
{
    ORV_CLASSE(TProprietes, TObject)
public:
    class TValeurProp;

    TProprietes() = default;
    ~TProprietes() override;

    void Vider();
    void Ajouter(const QString& APathProp, TypeValeurProp AVal);
    void Affecter(const QString& APathProp, TypeValeurProp AVal);
    void AjouterIntegers(const QString& APathProp, const std::vector<int32_t>& AValeurs);
    void AffecterIntegers(const QString& APathProp, const std::vector<int32_t>& AValeurs);
    void AjouterStrings(const QString& APathProp, const QStringList& AValeurs);
    void AffecterStrings(const QString& APathProp, const QStringList& AValeurs);
    void AjouterSet(const QString& APathProp, const void* ASet, int ATaille);
    void AffecterSet(const QString& APathProp, const void* ASet, int ATaille);
    void AjouterBlob(const QString& APathProp, const void* ABuffer, int32_t ATaille);
    void AffecterBlob(const QString& APathProp, const void* ABuffer, int32_t ATaille);
    // The bytes from the stream's position to its end.
    void AjouterBlob(const QString& APathProp, TStream& AStream);
    void AffecterBlob(const QString& APathProp, TStream& AStream);
    // Writes the blob into ACible and puts ACible back at its start; nothing when absent.
    void BlobToStream(const QString& APathProp, TStream& ACible) const;

    int32_t Get(const QString& APathProp, int32_t ADefault) const;
    uint32_t GetCardinal(const QString& APathProp, uint32_t ADefault) const;
    int64_t Get(const QString& APathProp, int64_t ADefault) const;
    long double Get(const QString& APathProp, long double ADefault) const;
    double GetTDateTime(const QString& APathProp, double ADefault) const;
    QString Get(const QString& APathProp, const QString& ADefault) const;
    bool Get(const QString& APathProp, bool ADefault) const;
    TProprietes* Get(const QString& APathProp, TProprietes* ADefault) const;
    std::vector<int32_t> GetIntegers(const QString& APathProp, const std::vector<int32_t>& ADefault) const;
    QStringList GetStrings(const QString& APathProp, const QStringList& ADefault) const;
    bool GetSet(const QString& APathProp, void* ASet, int ATaille) const;
    QByteArray GetBlob(const QString& APathProp) const;
    // A held copy: it owns nothing.
    TypeValeurProp GetAvecException(const QString& APathProp) const;
    bool ProprieteExiste(const QString& APathProp) const;
    bool Supprimer(const QString& APathProp, bool ASupprimerPropsVide);
    // The caller owns the sub-list; nil when the first name is missing.
    TProprietes* DetacherSousPropriete(const QString& APathProp);
    int NbProprietes() const { return int(FProps.size()); }
    void GetPropNumero(int ANumero, QString& ANom, TypeValeurProp& AValeur) const;
    // The leaves, depth first in name order, as dotted paths with held copies of their values.
    std::vector<std::pair<QString, TypeValeurProp>> Feuilles() const;
    std::unique_ptr<TProprietes, TLibererObjet> CreerCopie() const;
    void Update(TProprietes& ASource, bool APurgerSource);

    void Lier(const QString& APathProp, int32_t& AVal, TypeSensLiaison AMode);
    void Lier(const QString& APathProp, int64_t& AVal, TypeSensLiaison AMode);
    void Lier(const QString& APathProp, QString& AVal, TypeSensLiaison AMode);
    void Lier(const QString& APathProp, bool& AVal, TypeSensLiaison AMode);
    void Lier(const QString& APathProp, std::vector<int32_t>& AVal, TypeSensLiaison AMode);
    void Lier(const QString& APathProp, QStringList& AVal, TypeSensLiaison AMode);
    void Lier(const QString& APathProp, uint32_t& AVal, TypeSensLiaison AMode);
    void Lier(const QString& APathProp, long double& AVal, TypeSensLiaison AMode);
    void LierTDateTime(const QString& APathProp, double& AVal, TypeSensLiaison AMode);
    // sEcrire hands the sub-list to the tree; sLire gives the tree's own sub-list.
    void Lier(const QString& APathProp, TProprietes*& AVal, TypeSensLiaison AMode);
    // Stored as an Integer; reading takes the low byte back without checking the kind.
    void LierEnum(const QString& APathProp, uint8_t& AVal, TypeSensLiaison AMode);
    void LierSet(const QString& APathProp, void* AVal, int ATaille, TypeSensLiaison AMode);
    void LierBlob(const QString& APathProp, TStream& AVal, TypeSensLiaison AMode);

private:
    struct TEntree
    {
        QString Nom;
        std::unique_ptr<TValeurProp> Valeur;
    };
    using TypeProps = std::map<QString, TEntree>; // keyed by the name in upper case

    const TypeValeurProp* Trouver(const QString& APathProp) const;
    void SetValeur(const QString& APathProp, std::unique_ptr<TValeurProp> AValeur, bool AModifiable);

    TypeProps FProps;
};

class TProprietes::TValeurProp
{
public:
    // Takes AVal over; a value already held elsewhere has its blob bytes or sub-list copied.
    explicit TValeurProp(TypeValeurProp AVal);
    ~TValeurProp();
    TValeurProp(const TValeurProp&) = delete;
    TValeurProp& operator=(const TValeurProp&) = delete;

    static std::unique_ptr<TValeurProp> CreateIntegers(const std::vector<int32_t>& AValeurs);
    static std::unique_ptr<TValeurProp> CreateStrings(const QStringList& AValeurs);
    static std::unique_ptr<TValeurProp> CreateSet(int ATaille, const void* ASet);
    static std::unique_ptr<TValeurProp> CreateBlob(const void* ABuffer, int32_t ATaille);

    TypeValeurProp FValeur;
};

// Reads and writes a whole tree somewhere.
class TSauvegardeur : public TObject
{
    ORV_CLASSE(TSauvegardeur, TObject)
public:
    virtual int Lire(TProprietes& AProps) = 0;
    virtual void Ecrire(const TProprietes& AProps) = 0;
    virtual void Rewind() = 0;
    // Every leaf of APropsRef takes its saved value; APropsInconnues (when given) ends with the
    // saved entries APropsRef does not know. Answers what Lire answers.
    int MettreAJour(TProprietes& APropsRef, TProprietes* APropsInconnues);
};

} // namespace orv
