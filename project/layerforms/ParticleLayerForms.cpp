// The kinds that draw many small pictures: snow and particles. Neither is a picture layer, so
// neither stores picture keys.

#include "project/layerforms/LayerForm.h"

#include <GL/gl.h>

#include <algorithm>

#include "core/ZelUtils.h"
#include "layers/LayerParticles.h"
#include "layers/LayerSnow.h"
#include "project/SlideXML.h"
#include "project/layerforms/LayerFormKeys.h"

namespace {

// ---- snow

// The snow keys around "SnNum", in writer order.
struct SnowKey {
    const char *name;
    // A pointer to a member, so one table serves both directions: s.*key.setting is the field to
    // write or to fill. Only float members fit, which is why the particle count is handled apart.
    float TSnowSettings::*setting;
};
// The writer and the reader both loop over this table, so a row added here is stored and read back
// without further code.
const SnowKey kSnowBefore[] = {
    {"SnZ1", &TSnowSettings::_MinZ},           {"SnZ2", &TSnowSettings::_MaxZ},
    {"SnVel1", &TSnowSettings::_MinVelocity},  {"SnVel2", &TSnowSettings::_MaxVelocity},
    {"SnAmp1", &TSnowSettings::_MinAmplitude}, {"SnAmp2", &TSnowSettings::_MaxAmplitude},
    {"SnPer1", &TSnowSettings::_MinPeriod},    {"SnPer2", &TSnowSettings::_MaxPeriod},
    {"SnSize", &TSnowSettings::_Size},         {"SnProc1", &TSnowSettings::_Tex1Proc},
    {"SnProc2", &TSnowSettings::_Tex2Proc},
};
// Holds SnVelR1 and SnVelR2, whose values are the fallbacks for SnVelR3 to SnVelR6 in readSnow.
const SnowKey kSnowAfter[] = {
    {"SnWind", &TSnowSettings::_WindAngle},       {"SnAlpha1", &TSnowSettings::_MinAlphaY},
    {"SnAlpha2", &TSnowSettings::_MaxAlphaY},     {"SnRot1", &TSnowSettings::_MinMinRotAngle},
    {"SnRot2", &TSnowSettings::_MinMaxRotAngle},  {"SnRot3", &TSnowSettings::_MaxMinRotAngle},
    {"SnRot4", &TSnowSettings::_MaxMaxRotAngle},  {"SnVelR1", &TSnowSettings::_MinRotVelocity},
    {"SnVelR2", &TSnowSettings::_MaxRotVelocity},
};

void writeSnow(const TLayerWriting &w, const TLayer &layer) {
    // The cast is unchecked; it holds because the row ties this function to TLayerSnow.
    const auto &snow = static_cast<const TLayerSnow &>(layer);
    TProjectFile &file = w.File;
    TElementDocXML *e = w.Element;
    const TSnowSettings &s = snow.Settings;
    file.WriteString(
        e, "SnowTexture",
        CollectedMediaPath(TextureSourceOf(snow.SnowTexture), w.Options, ResourceRowMedia));
    for (const SnowKey &key : kSnowBefore)
        file.WriteDouble(e, key.name, s.*key.setting);
    file.WriteInteger(e, "SnNum", s._NumParticles);
    for (const SnowKey &key : kSnowAfter)
        file.WriteDouble(e, key.name, s.*key.setting);
    // These four speeds are members of the layer and not of its settings, so the tables above
    // cannot cover them.
    file.WriteDouble(e, "SnVelR3", snow.mMinRotVelocityVibr);
    file.WriteDouble(e, "SnVelR4", snow.mMaxRotVelocityVibr);
    file.WriteDouble(e, "SnVelR5", snow.mMinRotVelocityNotVibr);
    file.WriteDouble(e, "SnVelR6", snow.mMaxRotVelocityNotVibr);
    file.WriteBoolean(e, "SnUseRot", s._UseMinMaxRot);
}

// A flake picture from elsewhere is looked for among the shipped ones by its folder and name.
std::string locateSnowTexture(const std::string &stored, const TSlideReadOptions &o) {
    // An empty path or a file that exists is used as it stands, before any search.
    if (stored.empty() || FileExists(stored))
        return stored;
    const std::string path = NormalizeStoredPath(stored);
    // Keeps the last folder as well as the name: a stored "D:/Old/Set1/flake.png" is looked for as
    // "SnowEffects/Set1/flake.png" under the shipped resources, so pictures of the same name in
    // different sets stay apart.
    const std::string parent = ExtractFileName(ExtractParentFolder(path));
    const std::string shipped =
        ShippedResourcesFolder() + "SnowEffects/" + parent + "/" + ExtractFileName(path);
    // Only when no shipped picture fits does the general search from the document's folder run,
    // and it gets the path as stored, not the normalized one.
    return FileExists(shipped) ? shipped
                               : ResolveMediaPath(o.BaseFolder, stored, o.PlaceholderMode);
}

void readSnow(const TLayerReading &r, TLayer &layer) {
    auto &snow = static_cast<TLayerSnow &>(layer);
    TProjectFile &file = r.File;
    TElementDocXML *e = r.Element;
    const std::string texture = locateSnowTexture(file.ReadString(e, "SnowTexture", ""), r.Options);
    // As with picture keys, an empty value or one starting with '*' loads nothing.
    if (!texture.empty() && texture[0] != '*')
        snow.loadImage(texture, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
    // Works on a copy that starts from the layer's present settings, so a missing key keeps its
    // present value. The layer gets the copy in one step at the end.
    TSnowSettings s = snow.Settings;
    for (const SnowKey &key : kSnowBefore)
        s.*key.setting = float(file.ReadDouble(e, key.name, s.*key.setting));
    s._NumParticles = ReadInt32Key(file, e, "SnNum", s._NumParticles);
    for (const SnowKey &key : kSnowAfter)
        s.*key.setting = float(file.ReadDouble(e, key.name, s.*key.setting));
    // The fallbacks are the general rotation speeds read by the loop just above, so these lines
    // must follow it. With SnVelR1 at 10 and neither SnVelR3 nor SnVelR5 stored, both minimum
    // speeds become 10.
    snow.mMinRotVelocityVibr = float(file.ReadDouble(e, "SnVelR3", s._MinRotVelocity));
    snow.mMaxRotVelocityVibr = float(file.ReadDouble(e, "SnVelR4", s._MaxRotVelocity));
    snow.mMinRotVelocityNotVibr = float(file.ReadDouble(e, "SnVelR5", s._MinRotVelocity));
    snow.mMaxRotVelocityNotVibr = float(file.ReadDouble(e, "SnVelR6", s._MaxRotVelocity));
    s._UseMinMaxRot = file.ReadBoolean(e, "SnUseRot", s._UseMinMaxRot);
    // Must stay last: until this call the values read into the copy have not reached the layer's
    // settings.
    snow.updateParameters(s);
}

// ---- particles

void writeParticles(const TLayerWriting &w, const TLayer &layer) {
    const auto &p = static_cast<const TZelLayerParticles &>(layer);
    TProjectFile &file = w.File;
    TElementDocXML *e = w.Element;
    file.WriteString(e, "PartTexture", TextureSourceOf(p.mParticlesTexture));
    // Masks are collected under a row of their own, apart from the other media.
    file.WriteString(e, "PartMask2",
                     CollectedMediaPath(p.mMaskPath, w.Options, ResourceRowParticleMask));
    file.WriteString(e, "PartMask1", p.LastTextMask);
    file.WriteBoolean(e, "PartUse", p.SpeedUseOtherParams);
    file.WriteInteger(e, "PartSpDisp", p.SpeedDispersion);
    file.WriteInteger(e, "PartSzDisp", p.SizeDispersion);
    file.WriteInteger(e, "PartNum", p.mParticlesNum);
    file.WriteDouble(e, "PartAngle", p.mDirectionAngle);
    file.WriteInteger(e, "PartOpt", p.mOptions);
    file.WriteInteger(e, "PartNum", p.mParticlesNum);
    // Properties are stored by position as PartProp0, PartProp1 and so on. Reordering them in the
    // layer would give the values of existing documents another meaning.
    for (size_t i = 0; i < p.mProperties.size(); ++i)
        file.WriteDouble(e, "PartProp" + std::to_string(i), p.mProperties[i]);
}

std::string locateShipped(const std::string &stored, const std::string &shippedFolder,
                          const TSlideReadOptions &o) {
    // The same search as for snow, but without the parent folder: with the folder
    // ".../Particles/Masks/", a stored "D:/Old/star.png" is looked for as
    // ".../Particles/Masks/star.png". The folder must end in a slash, as the name is appended
    // directly. An existing stored file comes first, then the shipped one, then the general
    // search.
    if (stored.empty() || FileExists(stored))
        return stored;
    const std::string shipped = shippedFolder + ExtractFileName(NormalizeStoredPath(stored));
    if (FileExists(shipped))
        return shipped;
    return ResolveMediaPath(o.BaseFolder, stored, o.PlaceholderMode);
}

void readParticles(const TLayerReading &r, TLayer &layer) {
    auto &p = static_cast<TZelLayerParticles &>(layer);
    TProjectFile &file = r.File;
    TElementDocXML *e = r.Element;
    const TSlideReadOptions &o = r.Options;
    const std::string particles = ShippedResourcesFolder() + "Particles/";
    const std::string texture =
        locateShipped(file.ReadString(e, "PartTexture", ""), particles + "Textures/", o);
    if (!texture.empty())
        p.loadImage(texture, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
    // Without the key, the layer's present mask path goes through the same search, so it too can
    // be found among the shipped masks.
    p.mMaskPath =
        locateShipped(file.ReadString(e, "PartMask2", p.mMaskPath), particles + "Masks/", o);
    p.LastTextMask = file.ReadString(e, "PartMask1", p.LastTextMask);
    p.SpeedUseOtherParams = file.ReadBoolean(e, "PartUse", p.SpeedUseOtherParams);
    p.SpeedDispersion = ReadInt32Key(file, e, "PartSpDisp", p.SpeedDispersion);
    p.SizeDispersion = ReadInt32Key(file, e, "PartSzDisp", p.SizeDispersion);
    // Limits the count to 0..100000: a stored 250000 gives 100000 and -5 gives 0. A number beyond
    // int32 first falls back to the present count, which is then limited as well.
    p.mParticlesNum = std::clamp(ReadInt32Key(file, e, "PartNum", p.mParticlesNum), 0, 100000);
    p.mDirectionAngle = float(file.ReadDouble(e, "PartAngle", p.mDirectionAngle));
    // poPositionBlack is the highest value accepted. An option added after it would read as the
    // present one until this bound is moved.
    p.mOptions = ReadEnumKey(file, e, "PartOpt", p.mOptions, poPositionBlack);
    // The layer's own property count sets how many keys are read. A key that is not stored leaves
    // that property unchanged.
    for (size_t i = 0; i < p.mProperties.size(); ++i)
        p.mProperties[i] =
            float(file.ReadDouble(e, "PartProp" + std::to_string(i), p.mProperties[i]));
}

} // namespace

// Neither row has a ReadKeepingSources, Loaded or Restored function, so the readers must leave the
// layer complete, picture and parameters included. A row has to name its Type, because
// std::type_index has no default value.
std::vector<TLayerForm> ParticleLayerForms() {
    return {
        {.ClassName = "TLayerSnow",
         .Type = typeid(TLayerSnow),
         .Make = MakeLayer<TLayerSnow>,
         .Write = writeSnow,
         .Read = readSnow},
        {.ClassName = "TZelLayerParticles",
         .Type = typeid(TZelLayerParticles),
         .Make = MakeLayer<TZelLayerParticles>,
         .Write = writeParticles,
         .Read = readParticles},
    };
}
