// Constant buffers: writes in place reach the device when they are closed, refused writes and
// bindings, and the binding's text in a frame record.
#include "engine/graphics/graphics_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/graphics/material.h"
#include "engine/graphics/shader.h"
#include "engine/math/vector4.h"

namespace engine {
namespace {

// The index counts floats, not elements: with a stride of 16, element 1 starts at index 4. memcpy
// reads the float from plain bytes without breaking alignment or aliasing rules. The index is not
// checked, so it must stay below 12 for the 48-byte buffer.
float DeviceFloat(const GraphicsBuffer& b, int index) {
    float f;
    std::memcpy(&f, b.deviceBytes().data() + index * 4, 4);
    return f;
}

TEST(GraphicsBufferTest, AWriteReachesTheDeviceWhenItIsClosed) {
    GraphicsBuffer buffer(3, 16);
    EXPECT_EQ(buffer.sizeInBytes(), 48);
    // Opens elements 1 and 2 of the three, which are floats 4 to 11 on the device.
    auto rows = buffer.BeginWrite<Vector4>(1, 2);
    ASSERT_EQ(rows.size(), 2u);
    rows[0] = {1, 2, 3, 4};
    rows[1] = {5, 6, 7, 8};
    EXPECT_EQ(DeviceFloat(buffer, 4), 0) << "not handed over yet";
    EXPECT_THROW(buffer.BeginWrite<Vector4>(0, 1), std::logic_error) << "one write at a time";
    // Two rows were opened but one is closed, so floats 4 to 7 arrive and the 5 written for float
    // 8 does not.
    buffer.EndWrite(1);
    EXPECT_EQ(DeviceFloat(buffer, 4), 1);
    EXPECT_EQ(DeviceFloat(buffer, 7), 4);
    EXPECT_EQ(DeviceFloat(buffer, 8), 0) << "only the count closed";
    EXPECT_EQ(DeviceFloat(buffer, 0), 0);
    EXPECT_EQ(buffer.uploads(), 1);
    EXPECT_THROW(buffer.EndWrite(1), std::logic_error);
    // Elements 2 and 3 are asked for, and the last one is 2.
    EXPECT_THROW(buffer.BeginWrite<Vector4>(2, 2), std::out_of_range);
    EXPECT_THROW(buffer.BeginWrite<float>(0, 1), std::invalid_argument)
        << "element size differs from the stride";
    EXPECT_THROW(GraphicsBuffer(0, 16), std::invalid_argument);
    // 2^20 elements of 2^12 bytes make 2^32 bytes, one more than 32 bits can count.
    EXPECT_THROW(GraphicsBuffer(1 << 20, 1 << 12), std::invalid_argument);
    buffer.Release();
    EXPECT_TRUE(buffer.deviceBytes().empty());
    EXPECT_THROW(buffer.BeginWrite<Vector4>(0, 1), std::logic_error);
}

TEST(GraphicsBufferTest, AMaterialBindsARangeOfTheBufferByName) {
    // 300 * 16 = 4800 bytes, so the binding below covers the whole buffer, and the same size from
    // offset 48 would end at 4848.
    auto buffer = std::make_shared<GraphicsBuffer>(300, 16);
    Material material(Shader::Create("S", {ShaderPass{}}, 2000, true), "M");
    material.SetConstantBuffer("BonesCBuffer", buffer, 0, 4800);
    const ConstantBufferBinding b = material.GetConstantBuffer("BonesCBuffer");
    EXPECT_EQ(b.buffer, buffer);
    EXPECT_EQ(b.size, 4800);
    EXPECT_FALSE(material.GetConstantBuffer("Other").buffer);
    EXPECT_THROW(material.SetConstantBuffer("BonesCBuffer", buffer, 48, 4800), std::invalid_argument);
    EXPECT_THROW(material.SetConstantBuffer("BonesCBuffer", buffer, -1, 10), std::invalid_argument);
    EXPECT_THROW(material.SetConstantBuffer("BonesCBuffer", nullptr, 0, 0), std::invalid_argument);
    Material instance(material);
    EXPECT_EQ(instance.GetConstantBuffer("BonesCBuffer").buffer, buffer) << "instances keep the binding";
}

}  // namespace
}  // namespace engine
