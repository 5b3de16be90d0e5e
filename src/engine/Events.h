// Names of the outputs the engine itself creates: every model's lifecycle outputs, an
// entity's state outputs and the kernel's own outputs.
#pragma once

namespace tw {

struct ModelEvent {
    static constexpr const char* ACTIVATE = "onActivate";
    static constexpr const char* DEACTIVATE = "onDeactivate";
    static constexpr const char* DEATH = "onDeath";
};

struct EntityEvent {
    static constexpr const char* START_STATE = "onStartState";
    static constexpr const char* END_STATE = "onEndState";
};

struct KernelEvent {
    static constexpr const char* MODEL_CREATE = "onModelCreate";
    static constexpr const char* MODEL_ADD = "onModelAdd";
    static constexpr const char* MODEL_REMOVE = "onModelRemove";
    static constexpr const char* RENDERER_ADD = "onRendererAdd";
    static constexpr const char* RENDERER_REMOVE = "onRendererRemove";
    static constexpr const char* VIEW_ADD = "onViewAdd";
    static constexpr const char* VIEW_REMOVE = "onViewRemove";
    static constexpr const char* PRE_UPDATE = "onPreUpdate";
    static constexpr const char* POST_UPDATE = "onPostUpdate";
    static constexpr const char* PRE_RENDER = "onPreRender";
    static constexpr const char* POST_RENDER = "onPostRender";

    // In the order the kernel creates them.
    static constexpr const char* ALL[] = {MODEL_CREATE,    MODEL_ADD,  MODEL_REMOVE, RENDERER_ADD,
                                          RENDERER_REMOVE, VIEW_ADD,   VIEW_REMOVE,  PRE_UPDATE,
                                          POST_UPDATE,     PRE_RENDER, POST_RENDER};
};

}  // namespace tw
