// The gl members that give GL vertices and their attributes, as numbers or as
// one table, and the evaluators that make them from maps.
#include "fendle/gl/members.h"

namespace luagl {
namespace {

// Up to four numbers from a table (missing ones 0); returns the table's length.
size_t tableVector(lua_State* L, int index, double v[4]) {
  // Reads by length: {1, 2} gives v = {1, 2, 0, 0} and returns 2; entries past lua_objlen read as
  // 0, and a table of six fills four slots but returns 6.
  size_t n = lua_objlen(L, index);
  for (int i = 0; i < 4; ++i) {
    // lua_rawgeti skips __index; lua_tonumber turns a nil or non-numeric entry into 0.
    lua_rawgeti(L, index, i + 1);
    v[i] = static_cast<size_t>(i) < n ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
  }
  return n;
}

// lua_tonumber gives 0 for what is not a number: only a 0 needs asking what
// it was. This keeps the common calls, a few plain numbers, cheap.
bool isNumberValue(lua_State* L, int index, double value) {
  // A numeric string such as "5" converts and counts as a number; a real 0 passes lua_isnumber,
  // while "abc" gives 0 and fails.
  return value != 0 || lua_isnumber(L, index);
}

// Two to four numbers, or a table of them.
int gl_Vertex(lua_State* L) {
  int n = lua_gettop(L);
  if (n == 2 || n == 3) {
    double x = lua_tonumber(L, 1), y = lua_tonumber(L, 2), z = n == 3 ? lua_tonumber(L, 3) : 0;
    if (isNumberValue(L, 1, x) && isNumberValue(L, 2, y) && (n == 2 || isNumberValue(L, 3, z))) {
      if (n == 2)
        glVertex2d(x, y);
      else
        glVertex3d(x, y, z);
      return 0;
    }
  }
  need(L, n > 0, "Vertex");
  double v[4] = {0, 0, 0, 0};
  // A table replaces the arguments; otherwise numbers past four are checked but dropped, so
  // Vertex(1, 2, 3, 4, 5) sends {1, 2, 3, 4}.
  if (lua_istable(L, 1)) {
    n = static_cast<int>(tableVector(L, 1, v));
  } else {
    need(L, n >= 2 && numbers(L, 1, n), "Vertex");
    for (int i = 0; i < std::min(n, 4); ++i) v[i] = lua_tonumber(L, i + 1);
  }
  // Matters for the table path: the argument path already required two numbers, but a table of
  // length 0 or 1 meets this check first.
  need(L, n >= 2, "Vertex");
  if (n >= 4)
    glVertex4dv(v);
  else if (n == 3)
    glVertex3dv(v);
  else
    glVertex2dv(v);
  return 0;
}

// Three or four numbers, as glColor3 and glColor4 take; fewer name no colour.
int gl_Color(lua_State* L) {
  int n = lua_gettop(L);
  if (n == 3 || n == 4) {
    double r = lua_tonumber(L, 1), g = lua_tonumber(L, 2), b = lua_tonumber(L, 3);
    // The default of 1 is never sent: glColor3d sets alpha itself.
    double a = n == 4 ? lua_tonumber(L, 4) : 1;
    if (isNumberValue(L, 1, r) && isNumberValue(L, 2, g) && isNumberValue(L, 3, b) &&
        (n == 3 || isNumberValue(L, 4, a))) {
      if (n == 3)
        glColor3d(r, g, b);
      else
        glColor4d(r, g, b, a);
      return 0;
    }
  }
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    n = static_cast<int>(tableVector(L, 1, v));
  } else {
    need(L, numbers(L, 1, std::min(n, 4)), "Color");
    for (int i = 0; i < std::min(n, 4); ++i) v[i] = lua_tonumber(L, i + 1);
  }
  need(L, n >= 3, "Color");
  if (n >= 4)
    glColor4dv(v);
  else
    glColor3dv(v);
  return 0;
}

int gl_Normal(lua_State* L) {
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    // A table needs at least three entries and only the first three reach glNormal3dv; the
    // argument form needs exactly three numbers.
    need(L, tableVector(L, 1, v) >= 3, "Normal");
  } else {
    need(L, lua_gettop(L) == 3 && numbers(L, 1, 3), "Normal");
    for (int i = 0; i < 3; ++i) v[i] = lua_tonumber(L, i + 1);
  }
  glNormal3dv(v);
  return 0;
}

int gl_TexCoord(lua_State* L) {
  int n = lua_gettop(L);
  need(L, n > 0, "TexCoord");
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    n = static_cast<int>(tableVector(L, 1, v));
  } else {
    n = std::min(n, 4);
    need(L, numbers(L, 1, n), "TexCoord");
    for (int i = 0; i < n; ++i) v[i] = lua_tonumber(L, i + 1);
  }
  // n picks the variant: TexCoord(0.5) sends glTexCoord1dv and {0.5, 0.25} glTexCoord2dv; a length
  // outside 1 to 4 matches no case and sends nothing.
  switch (n) {
    case 1:
      glTexCoord1dv(v);
      break;
    case 2:
      glTexCoord2dv(v);
      break;
    case 3:
      glTexCoord3dv(v);
      break;
    case 4:
      glTexCoord4dv(v);
      break;
  }
  return 0;
}

int gl_RasterPos(lua_State* L) {
  int n = lua_gettop(L);
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    n = static_cast<int>(tableVector(L, 1, v));
  } else {
    need(L, numbers(L, 1, std::min(n, 4)), "RasterPos");
    for (int i = 0; i < std::min(n, 4); ++i) v[i] = lua_tonumber(L, i + 1);
  }
  // Two to four values pick the variant and five or more count as four; with fewer than two no GL
  // call is made and no error raised.
  if (n >= 4)
    glRasterPos4dv(v);
  else if (n == 3)
    glRasterPos3dv(v);
  else if (n == 2)
    glRasterPos2dv(v);
  return 0;
}

int gl_Index(lua_State* L) {
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    tableVector(L, 1, v);
    glIndexdv(v);
  } else {
    need(L, lua_isnumber(L, 1), "Index");
    glIndexd(lua_tonumber(L, 1));
  }
  return 0;
}

int gl_EdgeFlag(lua_State* L) {
  if (lua_istable(L, 1)) {
    GLboolean flag = GL_FALSE;
    // readFlags gets a count of at most one, the size of flag; an empty table gives a count of 0
    // and flag keeps its GL_FALSE start.
    readFlags(L, 1, &flag, std::min<size_t>(lua_objlen(L, 1), 1));
    glEdgeFlagv(&flag);
  } else {
    need(L, lua_isboolean(L, 1), "EdgeFlag");
    glEdgeFlag(lua_toboolean(L, 1) ? GL_TRUE : GL_FALSE);
  }
  return 0;
}

int gl_Rect(lua_State* L) {
  if (lua_istable(L, 1) && lua_istable(L, 2)) {
    // a and b need no initialiser because tableVector writes all four slots; glRectdv reads the
    // first two of each as corners.
    double a[4], b[4];
    tableVector(L, 1, a);
    tableVector(L, 2, b);
    glRectdv(a, b);
  } else {
    need(L, numbers(L, 1, 4), "Rect");
    glRectd(lua_tonumber(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3), lua_tonumber(L, 4));
  }
  return 0;
}

int gl_EvalCoord(lua_State* L) {
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    // A table of length 1 gives a 1D coordinate; any other length, 0 included, gives 2D from the
    // first two slots, padded with zeros.
    if (tableVector(L, 1, v) == 1)
      glEvalCoord1dv(v);
    else
      glEvalCoord2dv(v);
    return 0;
  }
  int n = lua_gettop(L);
  need(L, numbers(L, 1, std::min(n, 2)), "EvalCoord");
  if (n == 1)
    glEvalCoord1d(lua_tonumber(L, 1));
  else if (n >= 2)
    glEvalCoord2d(lua_tonumber(L, 1), lua_tonumber(L, 2));
  return 0;
}

int gl_EvalPoint(lua_State* L) {
  int n = lua_gettop(L);
  need(L, numbers(L, 1, std::min(n, 2)), "EvalPoint");
  if (n == 1)
    glEvalPoint1(toInt(L, 1));
  else
    glEvalPoint2(toInt(L, 1), toInt(L, 2));
  return 0;
}

// The grid points from the index at `first` to the one after it.
int64_t evalSpan(lua_State* L, int first) {
  // Counted in 64 bits so two extreme GLints cannot overflow; indices 0 and 10 give 11 points, and
  // a last index below the first gives 0.
  return std::max<int64_t>(int64_t{toInt(L, first + 1)} - toInt(L, first) + 1, 0);
}

int gl_EvalMesh(lua_State* L) {
  int n = lua_gettop(L);
  need(L, n >= 3 && lua_isstring(L, 1) && numbers(L, 3, n), "EvalMesh");
  GLenum mode = enumArg(L, 1, "EvalMesh");
  // GL evaluates every grid point from the first to the last index given.
  int64_t u = evalSpan(L, 2), v = n > 4 ? evalSpan(L, 4) : 1;
  // && stops at the first failing bound, so u * v is formed only after each span is within
  // kMaxEvalPoints; 0 to 99 on both axes gives 100 * 100 = 10000 points.
  need(L, u <= kMaxEvalPoints && v <= kMaxEvalPoints && u * v <= kMaxEvalPoints, "EvalMesh");
  // More than four arguments mean glEvalMesh2 with i1, i2, j1 and j2; with three or four, argument
  // 4 is ignored and glEvalMesh1 runs.
  if (n > 4)
    glEvalMesh2(mode, toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5));
  else
    glEvalMesh1(mode, toInt(L, 2), toInt(L, 3));
  return 0;
}

int gl_MapGrid(lua_State* L) {
  int n = lua_gettop(L);
  // Three to five arguments make a 1D grid from the first three, six or more a 2D grid from the
  // first six.
  if (n >= 3 && n <= 5 && numbers(L, 1, 3)) {
    glMapGrid1d(toInt(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3));
  } else if (n >= 6 && numbers(L, 1, 6)) {
    glMapGrid2d(toInt(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3), toInt(L, 4),
                lua_tonumber(L, 5), lua_tonumber(L, 6));
  } else {
    argError(L, "MapGrid");
  }
  return 0;
}

int gl_Map(lua_State* L) {
  int n = lua_gettop(L);
  need(L, lua_isstring(L, 1) && numbers(L, 2, 3), "Map");
  bool two_d = n > 5;
  need(L, two_d ? numbers(L, 4, 5) && lua_istable(L, 6) : lua_istable(L, 4), "Map");
  GLenum target = enumArg(L, 1, "Map");
  GLint k = mapComponents(target);
  if (!two_d) {
    size_t length = 0;
    const double* points = tableArg<double>(L, 4, "Map", &length);
    // The order is the value count over k with stride k: GL_MAP1_VERTEX_3 and a table of 12 give
    // order 4, and the division drops a trailing partial point.
    glMap1d(target, lua_tonumber(L, 2), lua_tonumber(L, 3), k, static_cast<GLint>(length) / k,
            points);
    return 0;
  }
  Rows rows;
  const double* points = rowsArg<double>(L, 6, "Map", &rows);
  GLint row_length = static_cast<GLint>(rows.length);
  // Each row holds the points along u: for GL_MAP2_VERTEX_3 and 4 rows of 12 values, uorder is 4
  // with stride 3, vstride is 12 and vorder 4.
  glMap2d(target, lua_tonumber(L, 2), lua_tonumber(L, 3), k, row_length / k, lua_tonumber(L, 4),
          lua_tonumber(L, 5), row_length, static_cast<GLint>(rows.count), points);
  return 0;
}

}  // namespace

// Values per control point of an evaluator target.
GLint mapComponents(GLenum target) {
  // Any target not listed, such as the index maps, counts 1 value per point.
  switch (target) {
    case GL_MAP1_COLOR_4:
    case GL_MAP1_TEXTURE_COORD_4:
    case GL_MAP1_VERTEX_4:
    case GL_MAP2_COLOR_4:
    case GL_MAP2_TEXTURE_COORD_4:
    case GL_MAP2_VERTEX_4:
      return 4;
    case GL_MAP1_NORMAL:
    case GL_MAP1_TEXTURE_COORD_3:
    case GL_MAP1_VERTEX_3:
    case GL_MAP2_NORMAL:
    case GL_MAP2_TEXTURE_COORD_3:
    case GL_MAP2_VERTEX_3:
      return 3;
    case GL_MAP1_TEXTURE_COORD_2:
    case GL_MAP2_TEXTURE_COORD_2:
      return 2;
    default:
      return 1;
  }
}

const luaL_Reg kVertexMembers[] = {{"Vertex", gl_Vertex},
                                   {"Color", gl_Color},
                                   {"Normal", gl_Normal},
                                   {"TexCoord", gl_TexCoord},
                                   {"RasterPos", gl_RasterPos},
                                   {"Index", gl_Index},
                                   {"EdgeFlag", gl_EdgeFlag},
                                   {"Rect", gl_Rect},
                                   {"EvalCoord", gl_EvalCoord},
                                   {"EvalPoint", gl_EvalPoint},
                                   {"EvalMesh", gl_EvalMesh},
                                   {"MapGrid", gl_MapGrid},
                                   {"Map", gl_Map},
                                   {nullptr, nullptr}};

}  // namespace luagl
