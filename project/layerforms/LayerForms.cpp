/*
 * Joins the four families of kinds into one table, built on first use and kept until the program
 * ends, and finds rows in it by stored class name or by a layer's type. The type index holds
 * pointers into the table, and callers get such pointers too, so the table must not change once
 * built.
 */
#include "project/layerforms/LayerForm.h"

#include <unordered_map>

#include "engine/show/Layer.h"
#include "layers/LayerBackground.h"

const std::vector<TLayerForm> &LayerForms() {
    static const std::vector<TLayerForm> rows = [] {
        std::vector<TLayerForm> all;
        for (auto family :
             {PictureLayerForms, FillLayerForms, TextLayerForms, ParticleLayerForms}) {
            std::vector<TLayerForm> some = family();
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }();
    return rows;
}

const TLayerForm *LayerFormOfClass(const std::string &ClassName) {
    for (const TLayerForm &form : LayerForms())
        if (ClassName == form.ClassName ||
            (form.OlderClassName && ClassName == form.OlderClassName))
            return &form;
    return nullptr;
}

const TLayerForm *LayerFormOf(const TLayer &Layer) {
    static const std::unordered_map<std::type_index, const TLayerForm *> byType = [] {
        std::unordered_map<std::type_index, const TLayerForm *> map;
        // emplace keeps the first row if two name the same type.
        for (const TLayerForm &form : LayerForms())
            map.emplace(form.Type, &form);
        return map;
    }();
    // typeid gives the object's exact class, so a class derived from a listed kind needs its own
    // row.
    const auto found = byType.find(std::type_index(typeid(Layer)));
    return found == byType.end() ? nullptr : found->second;
}

bool LayerNeverStored(const TLayer &Layer) {
    // The plain background is the transitions' own backdrop, kept in the show's settings; the
    // user's backgrounds are TZelLayerBackground.
    return typeid(Layer) == typeid(TLayerRamka) || typeid(Layer) == typeid(TLayerBackground);
}
