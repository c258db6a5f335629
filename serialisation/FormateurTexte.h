#pragma once
// Readable text from the same serialising calls that make binary files: traces of objects and
// text journals. Values are written with fixed conventions ("." as decimal point, ISO-like
// dates, enumeration names, braced GUIDs), whatever the user's locale.

#include "platform/rtl/ResourceString.h"
#include "serialisation/CustomFormateur.h"

#include <memory>

namespace orv {

ORV_RESOURCESTRING(CustomFormateurTexte_RS_PasUnBooleen_S, u"'%s' n'est pas une valeur booléenne")
ORV_RESOURCESTRING(CustomFormateurTexte_RS_PasLeBonNombreDeCaracteres_S,
                   u"L'expression \"%s\" n'a pas le nombre de caractères attendu.")
ORV_RESOURCESTRING(CustomFormateurTexte_RS_EntierInvalide_S, u"''%s'' n'est pas une valeur entière valide")
ORV_RESOURCESTRING(CustomFormateurTexte_RS_DebordementEntier, u"Débordement d'entier")
ORV_RESOURCESTRING(CustomFormateurTexte_RS_FlottantInvalide_S,
                   u"'%s' n'est pas une valeur en virgule flottante correcte")
ORV_RESOURCESTRING(CustomFormateurTexte_RS_DebordementFlottant, u"Débordement en virgule flottante")
ORV_RESOURCESTRING(CustomFormateurTexte_RS_DebordementInferieurFlottant, u"Débordement inférieur flottant")
ORV_RESOURCESTRING(CustomFormateurTexte_RS_MauvaisFormat, u"Mauvais format")
ORV_RESOURCESTRING(CustomFormateurTexte_RS_GUIDInvalide_S, u"'%s' n'est pas une valeur GUID correcte")

// The text of a floating-point value: general format, 15 significant digits, "." as decimal
// separator, exponent form from 1E15 up and below 0.00001.
QString TexteFlottant(Extended AValeur);
// "yyyy-mm-ddThh:nn:ss", without the fraction of a second.
QString TexteDateHeure(TDateTime AValeur);

class TCustomFormateurTexte : public TCustomFormateur
{
    ORV_CLASSE(TCustomFormateurTexte, TCustomFormateur)
public:
    TCustomFormateurTexte(const TEncoding* AEncodage, TStream* AFlux, bool ALibererFlux,
                          const QString& AEntete = QString());

    // Encoded without a byte-order mark, the header in front of the first text of an empty
    // stream; nothing for an empty text. Answers the bytes written.
    virtual int32_t EcrireTexte(const QString& ATexte);
    // Nothing to read here: an empty text, 0.
    virtual int32_t LireTexte(QString& ATexte);

    int32_t WriteBoolean(bool AValeur) override;
    int32_t ReadBoolean(bool& AValeur) override;
    int32_t WriteChar(char16_t AValeur) override;
    int32_t ReadChar(char16_t& AValeur) override;
    int32_t WriteShortInt(int8_t AValeur) override;
    int32_t ReadShortInt(int8_t& AValeur) override;
    int32_t WriteSmallInt(int16_t AValeur) override;
    int32_t ReadSmallInt(int16_t& AValeur) override;
    int32_t WriteInteger(int32_t AValeur) override;
    int32_t ReadInteger(int32_t& AValeur) override;
    int32_t WriteInt64(int64_t AValeur) override;
    int32_t ReadInt64(int64_t& AValeur) override;
    int32_t WriteByte(uint8_t AValeur) override;
    int32_t ReadByte(uint8_t& AValeur) override;
    int32_t WriteWord(uint16_t AValeur) override;
    int32_t ReadWord(uint16_t& AValeur) override;
    int32_t WriteCardinal(uint32_t AValeur) override;
    int32_t ReadCardinal(uint32_t& AValeur) override;
    int32_t WriteSingle(float AValeur) override;
    int32_t ReadSingle(float& AValeur) override;
    int32_t WriteDouble(double AValeur) override;
    int32_t ReadDouble(double& AValeur) override;
    int32_t WriteExtended(Extended AValeur) override;
    int32_t ReadExtended(Extended& AValeur) override;
    int32_t WriteDateTime(TDateTime AValeur) override;
    int32_t ReadDateTime(TDateTime& AValeur) override;
    int32_t WriteString(const QString& AValeur) override;
    int32_t ReadString(QString& AValeur) override;
    int32_t WriteGUID(const TGUID& AValeur) override;
    int32_t ReadGUID(TGUID& AValeur) override;
    // Enumerations by the name of their value; other kinds as the base does.
    int32_t Write(const void* AValeur, const TTypeInfo* ATypeInfo) override;
    int32_t Read(void* AValeur, const TTypeInfo* ATypeInfo) override;

    const QString& Entete() const { return FEntete; }

private:
    QString FEntete;
};

// One value per line, indented by the nesting of elements; for writing only.
class TFormateurTexte : public TCustomFormateurTexte
{
    ORV_CLASSE(TFormateurTexte, TCustomFormateurTexte)
public:
    TFormateurTexte(const TEncoding* AEncodage, TStream* AFlux, bool ALibererFlux, const QString& AEntete = QString(),
                    const QString& AIndentation = QStringLiteral("  "));

    // Indentation + text + CR LF.
    int32_t EcrireTexte(const QString& ATexte) override;
    int32_t EcrireDebutElement(const QString& ANom) override;
    int32_t LireDebutElement(const QString& ANom) override;
    int32_t EcrireFinElement() override;
    int32_t LireFinElement() override;

private:
    void Desindenter();

    QString FIndentation;
    QString FIndentationCourante;
};

// Keeps one text formatter open on a file, appending, and moves to another file when asked for
// another name.
class TCacheFormateurFichierTexte : public TObject
{
public:
    explicit TCacheFormateurFichierTexte(const QString& AEntete) : FEntete(AEntete) {}
    ~TCacheFormateurFichierTexte() override;

    // The formatter on AFileName, which the cache keeps and frees. A file that cannot be created
    // or opened raises the file error; the cache then holds none.
    IFormatter* GetFormateur(const QString& AFileName);
    const QString& NomFichier() const { return FNomFichier; }
    // Whether the formatter on AFileName is already open.
    bool EstOuvert(const QString& AFileName) const { return FFormateur && AFileName == FNomFichier; }

private:
    QString FEntete;
    QString FNomFichier;
    std::unique_ptr<TFormateurTexte, TLibererObjet> FFormateur;
};

} // namespace orv
