// Fuzzes the post-effect package reader: the bytes are read as a ".vps" package (both versions and
// the usage conversion); an accepted package has every record, name, default value, usage entry
// and pass binding it names walked through the package's own queries, as the post-effect system
// and the pass code read them. The allocator must get every block back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzTrackingHeap.h"

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/posteffect/PostEffectShader.h"

namespace {

// Volatile, so the compiler must carry out the additions and cannot drop the reads that feed them.
// The sum itself is never checked, and it may wrap.
volatile uint32_t g_postEffectFuzzSink = 0;

// Reads every byte of the range, so that a record reaching outside its block shows up under a
// memory checker. A null pointer reads nothing, whatever the length, which lets callers pass a
// query's answer straight in.
void touch(const void* at, size_t length) {
    const auto* p = static_cast<const uint8_t*>(at);
    for (size_t i = 0; p != nullptr && i < length; ++i)
        g_postEffectFuzzSink = g_postEffectFuzzSink + p[i];
}

// The search for the terminator is itself part of the test: a name without one would be read past
// its end.
void touchName(const char* name) {
    if (name != nullptr)
        touch(name, std::strlen(name));
}

// Runs only on a package that create() accepted. The outer indices stay below the package's own
// counts, so what is tested is the references stored inside the records.
void walkPackage(const vxgl::CPostEffectShader& package) {
    for (uint32_t i = 0; i < package.getParameterCount(); ++i) {
        vxgl::S_PE_PARAMETER_DESC desc;
        // The description starts uninitialized, so its names are read only when the query reports
        // success.
        if (package.getParameterDesc(i, &desc)) {
            touchName(desc.name);
            touchName(desc.semantic);
        }
        uint32_t size = 0;
        touch(package.getParameterValue(i, &size), size);
        vxgl::S_PE_ANNOTATION_DESC annotation;
        if (package.getParameterAnnotation(i, &annotation))
            for (const char* text : annotation.strings)
                touchName(text);
    }
    for (uint32_t i = 0; i < package.getTextureCount(); ++i) {
        vxgl::S_PE_TEXTURE_DESC desc;
        if (package.getTextureDesc(i, &desc))
            touchName(desc.name);
        vxgl::S_PE_RENDER_TARGET_DESC target;
        package.getRenderTargetDesc(i, &target);
        g_postEffectFuzzSink = g_postEffectFuzzSink + target.width;
    }
    for (uint32_t i = 0; i < package.getSamplerCount(); ++i) {
        vxgl::S_PE_SAMPLER_DESC desc;
        if (package.getSamplerDesc(i, &desc)) {
            touchName(desc.name);
            touchName(desc.secondName);
            // Reads the whole state record, not only the texture index used next.
            touch(desc.state, sizeof *desc.state);
            // The index comes from the sampler's state and is resolved through the package; a null
            // answer is skipped by touch().
            touch(package.getTexture(desc.state->texture), sizeof(vxgl::S_PE_TEXTURE));
        }
    }
    for (uint32_t t = 0; t < package.getTechniqueCount(); ++t) {
        vxgl::S_PE_TECHNIQUE_DESC technique;
        package.getTechniqueDesc(t, &technique);
        touchName(technique.name);
        for (uint32_t p = 0; p < technique.passCount; ++p) {
            // Passes are addressed in two ways. getPass(), getPassState() and getPassBinding()
            // take this package-wide number, while the functor queries and getTargetKey() take the
            // technique with its local pass.
            const int32_t global = package.getGlobalPassNumber(t, p);
            const vxgl::S_PE_PASS* pass = package.getPass(uint32_t(global));
            // sizeof does not evaluate its operand, so the pointer is first followed inside
            // touch(), after the null test.
            touch(pass, sizeof *pass);
            touchName(package.getFunctorTypeName(t, p));
            // The full fixed-size argument block is read, whatever the functor's type.
            touch(package.getFunctorArguments(t, p), vxgl::kPostEffectFunctorArgumentBytes);
            touch(package.getPassFunctorRecord(t, p), sizeof(vxgl::S_PE_FUNCTOR));
            touch(package.getPassState(uint32_t(global)), sizeof(vxgl::S_PE_PASS_STATE));
            // These queries return plain numbers, so adding them to the sink is what uses their
            // results. A negative one converts to a large unsigned value, and the sum wraps.
            g_postEffectFuzzSink = g_postEffectFuzzSink + uint32_t(package.getTargetKey(int32_t(t), int32_t(p))) +
                                   uint32_t(package.getSamplerTextureIndex(0, int32_t(t), int32_t(p)));
            const vxgl::S_PE_PASS_BINDING* binding = package.getPassBinding(uint32_t(global));
            // Each step depends on the one before: the binding holds a parameter index, that
            // record holds a name reference, and getString() turns it into text. A bad index at
            // either stage would surface here.
            for (uint32_t i = 0; i < binding->parameterCount; ++i)
                touchName(package.getString(package.getParameter(binding->parameters[i].parameter)->name));
            for (uint32_t i = 0; i < binding->samplerCount; ++i)
                touchName(package.getString(package.getSampler(binding->samplers[i].sampler)->name));
        }
        // Usage is kept per technique and parameter, so 2 techniques and 5 parameters give 10
        // records to read.
        for (uint32_t k = 0; k < package.getParameterCount(); ++k)
            touch(package.getParameterUsage(t, k), sizeof(vxgl::S_PE_USAGE));
        for (uint32_t k = 0; k < package.getSamplerCount(); ++k)
            touch(package.getSamplerUsage(t, k), sizeof(vxgl::S_PE_USAGE));
    }
    for (uint32_t f = 0; f < package.getFunctorCount(); ++f) {
        const vxgl::S_PE_FUNCTOR* functor = package.getFunctor(f);
        // The marker value means the functor has no sampling parameter and must not be used as an
        // index.
        if (functor->samplingParameter != vxgl::kPostEffectNoParameter)
            touch(package.getParameter(functor->samplingParameter), sizeof(vxgl::S_PE_PARAMETER));
    }
    uint32_t exposed = 0;
    g_postEffectFuzzSink = g_postEffectFuzzSink + package.getExposedParameterSize(&exposed) + exposed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Declared outside the block, so the heap outlives the stream and the package and can be
    // checked once both are gone.
    fuzzsupport::TrackingHeap heap;
    {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data, 0, size);
        vxgl::CPostEffectShader* package = vxgl::CPostEffectShader::create(&heap, nullptr, &stream);
        // Null means the bytes were refused. The heap check below still runs then, so blocks taken
        // before a failed read are counted too.
        if (package != nullptr) {
            walkPackage(*package);
            package->release();
        }
    }
    // A block still live here was leaked; aborting makes the fuzzer keep the input as a crash.
    if (heap.live() != 0)
        std::abort();
    return 0;
}
