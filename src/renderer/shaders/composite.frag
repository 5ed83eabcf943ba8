#version 330 core
// Samples the texture of the quad's unit. Arrays of samplers take only
// constant indices in GLSL 3.30, hence the switch.
in vec2 vUV;
flat in int vUnit;
out vec4 FragColor;

uniform sampler2D uTextures[15];  // texture units 1..15

vec4 SampleUnit() {
    switch (vUnit) {
        case 1: return texture(uTextures[0], vUV);
        case 2: return texture(uTextures[1], vUV);
        case 3: return texture(uTextures[2], vUV);
        case 4: return texture(uTextures[3], vUV);
        case 5: return texture(uTextures[4], vUV);
        case 6: return texture(uTextures[5], vUV);
        case 7: return texture(uTextures[6], vUV);
        case 8: return texture(uTextures[7], vUV);
        case 9: return texture(uTextures[8], vUV);
        case 10: return texture(uTextures[9], vUV);
        case 11: return texture(uTextures[10], vUV);
        case 12: return texture(uTextures[11], vUV);
        case 13: return texture(uTextures[12], vUV);
        case 14: return texture(uTextures[13], vUV);
        case 15: return texture(uTextures[14], vUV);
    }
    return vec4(0.0);
}

void main() {
    FragColor = SampleUnit();
}
